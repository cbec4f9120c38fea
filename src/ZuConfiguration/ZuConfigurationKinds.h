#pragma once

// The kinds of the elements of a work site. The numbers are written to the documents and are the
// keys of the kind factories (ZuKindFactories.h).

namespace zuconfiguration {

enum ChannelKind {
    Com232Channel = 0,
    Com485Channel = 1
};

enum DeviceKind {
    StandardDevice = 0
};

enum IOKind {
    ClockReadPropertyIO = 0,
    ModifyPropertyIO = 1
};

// Equal to the base library's field type codes (ZuField::GetType).
enum PropertyKind {
    LongProperty = 0,
    IntProperty = 1,
    StringProperty = 2,
    DateTimeProperty = 3,
    UuidProperty = 4,
    DoubleProperty = 5,
    FloatProperty = 6,
    ShortProperty = 7
};

enum SlotKind {
    IOSlot = 0
};

enum TaskKind {
    ReadTask = 0,
    WriteTask = 1
};

enum ProgramControlKind {
    SingleProgramControl = 0,
    MultiProgramControl = 1
};

// Packages have no factory; the byte package is the only kind.
enum PackageKind {
    BytePackage = 0
};

} // namespace zuconfiguration
