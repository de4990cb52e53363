// The styles of dialog controls as Windows numbers them: the resource
// script's names (resources.cpp), the layer's own controls (dialog_box.cpp)
// and a backend's widgets read them from here.
#pragma once

#include "platform/win32.h"

namespace platform::styles {

constexpr DWORD kTypeMask = 0x0F;  // the kind of a button or static, in the low bits
constexpr DWORD kSsLeft = 0x0000, kSsCenter = 0x0001;
constexpr DWORD kBsPushButton = 0x0000, kBsDefPushButton = 0x0001, kBsGroupBox = 0x0007,
                kBsAutoRadioButton = 0x0009;
constexpr DWORD kEsCenter = 0x0001, kEsAutoHScroll = 0x0080, kEsNumber = 0x2000;
constexpr DWORD kDsSetFont = 0x0040, kDsModalFrame = 0x0080;

}  // namespace platform::styles
