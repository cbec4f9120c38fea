import QtQuick 2.2

// Base of every control document (earlier form, without the guide, configuration and
// translation controls): the kind names, and the key of the control that the
// registry "ZuSCControlCore" made for this item (0: none).
Item {
    id: zuscObject
    width: 100
    height: 100

    property string controlKind_AttributeTable: "zusc_attributetable"
    property string controlKind_Button: "zusc_button"
    property string controlKind_Container: "zusc_container"
    property string controlKind_WebDrawerList: "zusc_webdrawerlist"
    property string controlKind_Edit: "zusc_edit"
    property string controlKind_Image: "zusc_image"
    property string controlKind_TabBar: "zusc_tabbar"
    property string controlKind_Text: "zusc_text"
    property string controlKind_ComboBox: "zusc_combobox"

    property int controlKey: 0
    property string controlName: ""
    property bool onlyElement: false

    // The control behind this item, looked up by its key; null while there is none.
    readonly property QtObject zuscControl: controlKey > 0 ? ZuSCControlCore.getControlByKey(controlKey) : null
}
