#include "tools/probes/hid/hid_usage_table.h"

#include <algorithm>
#include <array>
#include <linux/input-event-codes.h>
#include <utility>

namespace tarnel::probes
{

namespace
{

struct KeyUsage {
    std::uint16_t keyCode;
    std::uint16_t usage;
};

// Keyboard/Keypad page. Where two usages give the same key (0x31 and 0x32 both give KEY_BACKSLASH), the
// first one is listed. Mute and volume are left to the consumer page, where keyboards send them.
constexpr KeyUsage kKeyboardPage[] = {
    {KEY_A, 0x04},
    {KEY_B, 0x05},
    {KEY_C, 0x06},
    {KEY_D, 0x07},
    {KEY_E, 0x08},
    {KEY_F, 0x09},
    {KEY_G, 0x0A},
    {KEY_H, 0x0B},
    {KEY_I, 0x0C},
    {KEY_J, 0x0D},
    {KEY_K, 0x0E},
    {KEY_L, 0x0F},
    {KEY_M, 0x10},
    {KEY_N, 0x11},
    {KEY_O, 0x12},
    {KEY_P, 0x13},
    {KEY_Q, 0x14},
    {KEY_R, 0x15},
    {KEY_S, 0x16},
    {KEY_T, 0x17},
    {KEY_U, 0x18},
    {KEY_V, 0x19},
    {KEY_W, 0x1A},
    {KEY_X, 0x1B},
    {KEY_Y, 0x1C},
    {KEY_Z, 0x1D},
    {KEY_1, 0x1E},
    {KEY_2, 0x1F},
    {KEY_3, 0x20},
    {KEY_4, 0x21},
    {KEY_5, 0x22},
    {KEY_6, 0x23},
    {KEY_7, 0x24},
    {KEY_8, 0x25},
    {KEY_9, 0x26},
    {KEY_0, 0x27},
    {KEY_ENTER, 0x28},
    {KEY_ESC, 0x29},
    {KEY_BACKSPACE, 0x2A},
    {KEY_TAB, 0x2B},
    {KEY_SPACE, 0x2C},
    {KEY_MINUS, 0x2D},
    {KEY_EQUAL, 0x2E},
    {KEY_LEFTBRACE, 0x2F},
    {KEY_RIGHTBRACE, 0x30},
    {KEY_BACKSLASH, 0x31},
    {KEY_SEMICOLON, 0x33},
    {KEY_APOSTROPHE, 0x34},
    {KEY_GRAVE, 0x35},
    {KEY_COMMA, 0x36},
    {KEY_DOT, 0x37},
    {KEY_SLASH, 0x38},
    {KEY_CAPSLOCK, 0x39},
    {KEY_F1, 0x3A},
    {KEY_F2, 0x3B},
    {KEY_F3, 0x3C},
    {KEY_F4, 0x3D},
    {KEY_F5, 0x3E},
    {KEY_F6, 0x3F},
    {KEY_F7, 0x40},
    {KEY_F8, 0x41},
    {KEY_F9, 0x42},
    {KEY_F10, 0x43},
    {KEY_F11, 0x44},
    {KEY_F12, 0x45},
    {KEY_SYSRQ, 0x46},
    {KEY_SCROLLLOCK, 0x47},
    {KEY_PAUSE, 0x48},
    {KEY_INSERT, 0x49},
    {KEY_HOME, 0x4A},
    {KEY_PAGEUP, 0x4B},
    {KEY_DELETE, 0x4C},
    {KEY_END, 0x4D},
    {KEY_PAGEDOWN, 0x4E},
    {KEY_RIGHT, 0x4F},
    {KEY_LEFT, 0x50},
    {KEY_DOWN, 0x51},
    {KEY_UP, 0x52},
    {KEY_NUMLOCK, 0x53},
    {KEY_KPSLASH, 0x54},
    {KEY_KPASTERISK, 0x55},
    {KEY_KPMINUS, 0x56},
    {KEY_KPPLUS, 0x57},
    {KEY_KPENTER, 0x58},
    {KEY_KP1, 0x59},
    {KEY_KP2, 0x5A},
    {KEY_KP3, 0x5B},
    {KEY_KP4, 0x5C},
    {KEY_KP5, 0x5D},
    {KEY_KP6, 0x5E},
    {KEY_KP7, 0x5F},
    {KEY_KP8, 0x60},
    {KEY_KP9, 0x61},
    {KEY_KP0, 0x62},
    {KEY_KPDOT, 0x63},
    {KEY_102ND, 0x64},
    {KEY_COMPOSE, 0x65},
    {KEY_POWER, 0x66},
    {KEY_KPEQUAL, 0x67},
    {KEY_F13, 0x68},
    {KEY_F14, 0x69},
    {KEY_F15, 0x6A},
    {KEY_F16, 0x6B},
    {KEY_F17, 0x6C},
    {KEY_F18, 0x6D},
    {KEY_F19, 0x6E},
    {KEY_F20, 0x6F},
    {KEY_F21, 0x70},
    {KEY_F22, 0x71},
    {KEY_F23, 0x72},
    {KEY_F24, 0x73},
    {KEY_OPEN, 0x74},
    {KEY_HELP, 0x75},
    {KEY_PROPS, 0x76},
    {KEY_FRONT, 0x77},
    {KEY_STOP, 0x78},
    {KEY_AGAIN, 0x79},
    {KEY_UNDO, 0x7A},
    {KEY_CUT, 0x7B},
    {KEY_COPY, 0x7C},
    {KEY_PASTE, 0x7D},
    {KEY_FIND, 0x7E},
    {KEY_KPCOMMA, 0x85},
    {KEY_RO, 0x87},
    {KEY_KATAKANAHIRAGANA, 0x88},
    {KEY_YEN, 0x89},
    {KEY_HENKAN, 0x8A},
    {KEY_MUHENKAN, 0x8B},
    {KEY_KPJPCOMMA, 0x8C},
    {KEY_HANGEUL, 0x90},
    {KEY_HANJA, 0x91},
    {KEY_KATAKANA, 0x92},
    {KEY_HIRAGANA, 0x93},
    {KEY_ZENKAKUHANKAKU, 0x94},
    {KEY_LEFTCTRL, 0xE0},
    {KEY_LEFTSHIFT, 0xE1},
    {KEY_LEFTALT, 0xE2},
    {KEY_LEFTMETA, 0xE3},
    {KEY_RIGHTCTRL, 0xE4},
    {KEY_RIGHTSHIFT, 0xE5},
    {KEY_RIGHTALT, 0xE6},
    {KEY_RIGHTMETA, 0xE7},
};

// Consumer page: media, brightness, application launch (AL) and application control (AC) keys. The
// camera key is the page's Snapshot usage.
constexpr KeyUsage kConsumerPage[] = {
    {KEY_SLEEP, 0x032},
    {KEY_MENU, 0x040},
    {KEY_CAMERA, 0x065},
    {KEY_BRIGHTNESSUP, 0x06F},
    {KEY_BRIGHTNESSDOWN, 0x070},
    {KEY_PLAY, 0x0B0},
    {KEY_PAUSECD, 0x0B1},
    {KEY_RECORD, 0x0B2},
    {KEY_FASTFORWARD, 0x0B3},
    {KEY_REWIND, 0x0B4},
    {KEY_NEXTSONG, 0x0B5},
    {KEY_PREVIOUSSONG, 0x0B6},
    {KEY_STOPCD, 0x0B7},
    {KEY_EJECTCD, 0x0B8},
    {KEY_PLAYPAUSE, 0x0CD},
    {KEY_MUTE, 0x0E2},
    {KEY_VOLUMEUP, 0x0E9},
    {KEY_VOLUMEDOWN, 0x0EA},
    {KEY_CONFIG, 0x183},
    {KEY_MAIL, 0x18A},
    {KEY_CALC, 0x192},
    {KEY_FILE, 0x194},
    {KEY_WWW, 0x196},
    {KEY_COFFEE, 0x19E},
    {KEY_NEW, 0x201},
    {KEY_CLOSE, 0x203},
    {KEY_EXIT, 0x204},
    {KEY_SAVE, 0x207},
    {KEY_PRINT, 0x208},
    {KEY_SEARCH, 0x221},
    {KEY_HOMEPAGE, 0x223},
    {KEY_BACK, 0x224},
    {KEY_FORWARD, 0x225},
    {KEY_REFRESH, 0x227},
    {KEY_BOOKMARKS, 0x22A},
    {KEY_ZOOMIN, 0x22D},
    {KEY_ZOOMOUT, 0x22E},
    {KEY_SCROLLUP, 0x233},
    {KEY_SCROLLDOWN, 0x234},
};

template <std::size_t N>
std::optional<std::uint16_t> findUsage(const KeyUsage (&table)[N], std::uint16_t keyCode)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [&](const KeyUsage &entry) { return entry.keyCode == keyCode; });
    if (found == std::end(table))
        return std::nullopt;
    return found->usage;
}

// Button page usages count from 1 within each block of button codes.
std::optional<HidUsage> buttonUsage(std::uint16_t keyCode)
{
    constexpr std::pair<std::uint16_t, std::uint16_t> kButtonBlocks[] = {
        {BTN_MISC, BTN_9}, {BTN_MOUSE, BTN_TASK}, {BTN_JOYSTICK, BTN_DEAD}, {BTN_GAMEPAD, BTN_THUMBR}};
    for (const auto &[first, last] : kButtonBlocks)
        if (keyCode >= first && keyCode <= last)
            return HidUsage{kUsagePageButton, static_cast<std::uint16_t>(keyCode - first + 1)};
    return std::nullopt;
}

} // namespace

std::optional<HidUsage> hidUsageForKey(std::uint16_t keyCode)
{
    if (const auto usage = findUsage(kKeyboardPage, keyCode))
        return HidUsage{kUsagePageKeyboard, *usage};
    if (const auto usage = findUsage(kConsumerPage, keyCode))
        return HidUsage{kUsagePageConsumer, *usage};
    return buttonUsage(keyCode);
}

std::optional<HidUsage> hidUsageForRelative(std::uint16_t code)
{
    switch (code) {
    case REL_X:
    case REL_Y:
    case REL_Z:
    case REL_RX:
    case REL_RY:
    case REL_RZ:
        return HidUsage{kUsagePageGenericDesktop, static_cast<std::uint16_t>(0x30 + (code - REL_X))};
    case REL_DIAL:
        return HidUsage{kUsagePageGenericDesktop, 0x37};
    case REL_WHEEL:
        return HidUsage{kUsagePageGenericDesktop, 0x38};
    case REL_HWHEEL:
        return HidUsage{kUsagePageConsumer, 0x238}; // AC Pan
    default:
        return std::nullopt;
    }
}

std::optional<HidUsage> hidUsageForAbsolute(std::uint16_t code)
{
    switch (code) {
    case ABS_X:
    case ABS_Y:
    case ABS_Z:
    case ABS_RX:
    case ABS_RY:
    case ABS_RZ:
        return HidUsage{kUsagePageGenericDesktop, static_cast<std::uint16_t>(0x30 + (code - ABS_X))};
    case ABS_THROTTLE:
        return HidUsage{kUsagePageSimulation, 0xBB};
    case ABS_RUDDER:
        return HidUsage{kUsagePageSimulation, 0xBA};
    case ABS_WHEEL:
        return HidUsage{kUsagePageGenericDesktop, 0x38};
    case ABS_HAT0X:
    case ABS_HAT0Y:
        return HidUsage{kUsagePageGenericDesktop, 0x39}; // hat switch
    default:
        return std::nullopt;
    }
}

} // namespace tarnel::probes
