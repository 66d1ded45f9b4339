import QtQuick
import Veltro.Core
import Veltro.Media

Item {}
