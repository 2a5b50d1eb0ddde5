/*
 * Feeds lists of Linux input events through InputEventTranslator and compares the HidInputValue
 * items it produces. The constructor flag tells the translator whether a preceding MSC_SCAN value
 * carries a HID usage. The translator keeps that scan between events until a key event or a frame
 * end uses it up, so each case gets a fresh translator. Further tests pin down hidUsageForKey's
 * keyboard and consumer entries and the exact text of formatHidEventLine.
 */
#include "tools/probes/hid/input_event_translator.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

namespace tarnel::probes
{
namespace
{

// One fixed, large timestamp on every event shows that the time passes through unchanged.
constexpr std::uint64_t kTime = 123456789012ull;

InputEventRecord ev(std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    return {kTime, type, code, value};
}

struct TranslationCase {
    const char *name;
    bool reportsHidUsages;
    std::vector<InputEventRecord> events;
    std::vector<HidInputValue> values;
};

void PrintTo(const TranslationCase &c, std::ostream *os)
{
    *os << c.name;
}

class InputEventTranslatorTest : public ::testing::TestWithParam<TranslationCase>
{
};

TEST_P(InputEventTranslatorTest, TurnsEventsIntoHidValues)
{
    InputEventTranslator translator(GetParam().reportsHidUsages);
    std::vector<HidInputValue> values;
    // A dropped event produces no value, so only the values actually emitted are compared.
    for (const InputEventRecord &event : GetParam().events)
        if (const std::optional<HidInputValue> value = translator.translate(event))
            values.push_back(*value);
    EXPECT_EQ(values, GetParam().values);
}

constexpr int kButton = kElementTypeButton;
constexpr int kAxis = kElementTypeAxis;
constexpr int kMisc = kElementTypeMisc;

// Each value is {{page, usage}, element type, value, time}. A scan value splits into a 16-bit page
// and a 16-bit usage: 0x70004 gives 0x07/0x04, and 0xFF000021 gives 0xFF00/0x21. In
// ScanEndsWithFrame, SYN_REPORT discards scan 0x90001, so KEY_B uses the table value 0x07/0x05. In
// ScanUsedOnce, BTN_LEFT takes 0x09/0x01 from the scan and BTN_RIGHT falls back to 0x09/0x02 from
// the table. BTN_TRIGGER gets the same usage as BTN_LEFT. KEY_PROG1 shows its raw key code on page
// 0, while LED and MSC_TIMESTAMP events give nothing. Each case's name is also its gtest name.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputEventTranslatorTest,
    ::testing::Values(
        // A keyboard key press and release reach the keyboard page through the table ...
        TranslationCase{"KeyFromTable",
                        false,
                        {ev(EV_KEY, KEY_A, 1), ev(EV_SYN, SYN_REPORT, 0), ev(EV_KEY, KEY_A, 0)},
                        {{{0x07, 0x04}, kButton, 1, kTime}, {{0x07, 0x04}, kButton, 0, kTime}}},
        // ... or through the usage the HID core announces, which wins over the table.
        TranslationCase{"KeyFromScan",
                        true,
                        {ev(EV_MSC, MSC_SCAN, 0x70004), ev(EV_KEY, KEY_A, 1), ev(EV_SYN, SYN_REPORT, 0)},
                        {{{0x07, 0x04}, kButton, 1, kTime}}},
        TranslationCase{"VendorUsageFromScan",
                        true,
                        {ev(EV_MSC, MSC_SCAN, 0xFF000021), ev(EV_KEY, KEY_CAMERA, 1)},
                        {{{0xFF00, 0x21}, kButton, 1, kTime}}},
        // Another driver's scan code is no usage; a scan is used once and never crosses a frame.
        TranslationCase{"ForeignScanIgnored",
                        false,
                        {ev(EV_MSC, MSC_SCAN, 0x1E), ev(EV_KEY, KEY_A, 1)},
                        {{{0x07, 0x04}, kButton, 1, kTime}}},
        TranslationCase{"ScanEndsWithFrame",
                        true,
                        {ev(EV_MSC, MSC_SCAN, 0x90001), ev(EV_SYN, SYN_REPORT, 0), ev(EV_KEY, KEY_B, 1)},
                        {{{0x07, 0x05}, kButton, 1, kTime}}},
        TranslationCase{"ScanUsedOnce",
                        true,
                        {ev(EV_MSC, MSC_SCAN, 0x90001), ev(EV_KEY, BTN_LEFT, 1), ev(EV_KEY, BTN_RIGHT, 1)},
                        {{{0x09, 0x01}, kButton, 1, kTime}, {{0x09, 0x02}, kButton, 1, kTime}}},
        // Auto-repeat is the kernel's, not the device's.
        TranslationCase{"RepeatDropped", false, {ev(EV_KEY, KEY_A, 2)}, {}},
        // Consumer page: the camera key of a UVC button device, volume, zoom.
        TranslationCase{"ConsumerKeys",
                        false,
                        {ev(EV_KEY, KEY_CAMERA, 1), ev(EV_KEY, KEY_VOLUMEUP, 1), ev(EV_KEY, KEY_ZOOMIN, 0)},
                        {{{0x0C, 0x65}, kButton, 1, kTime},
                         {{0x0C, 0xE9}, kButton, 1, kTime},
                         {{0x0C, 0x22D}, kButton, 0, kTime}}},
        TranslationCase{
            "Buttons",
            false,
            {ev(EV_KEY, BTN_LEFT, 1), ev(EV_KEY, BTN_MIDDLE, 1), ev(EV_KEY, BTN_TRIGGER, 1)},
            {{{0x09, 1}, kButton, 1, kTime}, {{0x09, 3}, kButton, 1, kTime}, {{0x09, 1}, kButton, 1, kTime}}},
        // Axes: X and Y are axes, the wheel is misc; a key without usage shows its code on page 0.
        TranslationCase{"AxesAndUnknown",
                        false,
                        {ev(EV_REL, REL_X, -3), ev(EV_ABS, ABS_Y, 512), ev(EV_REL, REL_WHEEL, 1),
                         ev(EV_KEY, KEY_PROG1, 1), ev(EV_LED, LED_CAPSL, 1), ev(EV_MSC, MSC_TIMESTAMP, 9)},
                        {{{0x01, 0x30}, kAxis, -3, kTime},
                         {{0x01, 0x31}, kAxis, 512, kTime},
                         {{0x01, 0x38}, kMisc, 1, kTime},
                         {{0x00, KEY_PROG1}, kButton, 1, kTime}}}),
    [](const ::testing::TestParamInfo<TranslationCase> &info) { return std::string(info.param.name); });

TEST(HidUsageTable, EveryLetterDigitAndModifierIsOnTheKeyboardPage)
{
    // The array is written in alphabet order because the kernel's key codes follow the keyboard
    // layout, not the alphabet.
    const std::uint16_t letters[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                     KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                     KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    for (std::uint16_t i = 0; i < 26; ++i)
        EXPECT_EQ(hidUsageForKey(letters[i]), (HidUsage{0x07, std::uint16_t(0x04 + i)})) << i;
    const std::uint16_t digits[] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0};
    for (std::uint16_t i = 0; i < 10; ++i)
        EXPECT_EQ(hidUsageForKey(digits[i]), (HidUsage{0x07, std::uint16_t(0x1E + i)})) << i;
    EXPECT_EQ(hidUsageForKey(KEY_LEFTCTRL), (HidUsage{0x07, 0xE0}));
    EXPECT_EQ(hidUsageForKey(KEY_RIGHTMETA), (HidUsage{0x07, 0xE7}));
    EXPECT_EQ(hidUsageForKey(KEY_F12), (HidUsage{0x07, 0x45}));
    // Mute maps to the consumer page, not the keyboard page.
    EXPECT_EQ(hidUsageForKey(KEY_MUTE), (HidUsage{0x0C, 0xE2}));
}

TEST(HidEventLine, HasTheFixedFormat)
{
    // The largest uint64 time is printed in full decimal, and page and usage use four uppercase
    // hex digits. The type prints as its number, 2 for a button.
    EXPECT_EQ(formatHidEventLine({{0x07, 0x04}, kElementTypeButton, 1, 18446744073709551615ull}),
              "HID EVENT usagePage=0x0007 usage=0x0004 type=2 value=1 time=18446744073709551615");
    // An axis prints as type 3, and a negative value keeps its minus sign.
    EXPECT_EQ(formatHidEventLine({{0x01, 0x30}, kElementTypeAxis, -12, 0}),
              "HID EVENT usagePage=0x0001 usage=0x0030 type=3 value=-12 time=0");
}

} // namespace
} // namespace tarnel::probes
