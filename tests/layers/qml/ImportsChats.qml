import QtQuick
import Veltro.Core
import Veltro.Chats

Item {}
