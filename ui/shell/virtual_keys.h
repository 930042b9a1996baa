#pragma once
// Qt key codes as the virtual-key codes that the keyboard tables and the list
// controls speak (A..Z are 0x41..0x5A; Insert 0x2D, Delete 0x2E, F1 0x70; the
// punctuation keys of a Latin layout 0xBA..0xDE, whatever Shift made of them).
namespace zelmar {

inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkF1 = 0x70;

// The virtual-key code of a Qt key, or 0 when it has none here.
int VirtualKeyOfQtKey(int qtKey);

}  // namespace zelmar
