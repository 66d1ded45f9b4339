import QtQuick
import Veltro.Core

// Stand-in until its own view arrives.
Item {
    objectName: "search_results"
    property string query
    property string currentUserId
}
