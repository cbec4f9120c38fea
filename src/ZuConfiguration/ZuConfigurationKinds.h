#pragma once

// The kinds of the elements of a work site. The numbers are written to the documents and are the
// keys of the kind factories (ZuKindFactories.h). Each has a fixed underlying type, so that a
// number read from a document that names no kind is still a valid value (the factory then makes
// nothing).

namespace zuconfiguration {

enum ChannelKind : int {
    Com232Channel = 0,
    Com485Channel = 1
};

enum DeviceKind : int {
    StandardDevice = 0
};

enum IOKind : int {
    ClockReadPropertyIO = 0,
    ModifyPropertyIO = 1
};

// Equal to the base library's field type codes (ZuField::GetType).
enum PropertyKind : int {
    LongProperty = 0,
    IntProperty = 1,
    StringProperty = 2,
    DateTimeProperty = 3,
    UuidProperty = 4,
    DoubleProperty = 5,
    FloatProperty = 6,
    ShortProperty = 7
};

enum SlotKind : int {
    IOSlot = 0
};

enum TaskKind : int {
    ReadTask = 0,
    WriteTask = 1
};

enum ProgramControlKind : int {
    SingleProgramControl = 0,
    MultiProgramControl = 1
};

// Packages have no factory; the byte package is the only kind.
enum PackageKind : int {
    BytePackage = 0
};

} // namespace zuconfiguration
