// The main window's layout table as both windows lay it out: the twips'
// rounding at the usual DPIs, where each control stands, its text, and the
// order the focus takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "window_core/layout.h"

namespace {

using window_core::Box;
using window_core::frm2Layout;
using window_core::twipsToPixels;

struct TwipsCase {
    int twips;
    unsigned dpi;
    int pixels;
};

class TwipsToPixels : public testing::TestWithParam<TwipsCase> {};

TEST_P(TwipsToPixels, RoundToTheNearestPixelHalvesUp) {
    EXPECT_EQ(twipsToPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(AtUsualDpis, TwipsToPixels,
                         testing::Values(TwipsCase{1800, 96, 120}, TwipsCase{1807, 96, 120}, TwipsCase{1808, 96, 121},
                                         TwipsCase{0, 96, 0}, TwipsCase{4725, 96, 315}, TwipsCase{2505, 96, 167},
                                         // 150 %: 472.5 and 250.5 pixels, halves up.
                                         TwipsCase{4725, 144, 473}, TwipsCase{2505, 144, 251},
                                         TwipsCase{1800, 144, 180},
                                         // 125 %.
                                         TwipsCase{4725, 120, 394}, TwipsCase{252, 120, 21},
                                         // 200 %.
                                         TwipsCase{372, 192, 50}, TwipsCase{4725, 192, 630}));

TEST(TwipsToPixels, BoxTakesEachSideAlone) {
    constexpr Box pixels = twipsToPixels(Box{1440, 1800, 1812, 372});
    EXPECT_EQ(pixels.left, 96);
    EXPECT_EQ(pixels.top, 120);
    EXPECT_EQ(pixels.width, 121);
    EXPECT_EQ(pixels.height, 25);
}

// Each control with its place in twips and its starting text.
struct ControlCase {
    const char* name;
    window_core::ControlLayout control;
    Box twips;
    std::string text;
};

class Frm2Layout : public testing::TestWithParam<ControlCase> {};

TEST_P(Frm2Layout, ControlStandsWhereTheTableSaysWithItsText) {
    const ControlCase& row = GetParam();
    EXPECT_EQ(row.control.twips.left, row.twips.left);
    EXPECT_EQ(row.control.twips.top, row.twips.top);
    EXPECT_EQ(row.control.twips.width, row.twips.width);
    EXPECT_EQ(row.control.twips.height, row.twips.height);
    EXPECT_EQ(row.control.text, row.text);
    // Inside the client area.
    EXPECT_LE(row.twips.left + row.twips.width, frm2Layout.clientWidth);
    EXPECT_LE(row.twips.top + row.twips.height, frm2Layout.clientHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Frm2Layout,
    testing::Values(
        ControlCase{"txtBox0", frm2Layout.txtBox[0], {1800, 240, 2412, 372}, "ddd.txt"},
        ControlCase{"txtBox1", frm2Layout.txtBox[1], {1800, 840, 2412, 372}, "ddd_new.txt"},
        ControlCase{"lbl0", frm2Layout.lbl[0], {120, 360, 1572, 252}, "Исходный файл :"},
        ControlCase{"lbl1", frm2Layout.lbl[1], {120, 900, 1572, 252}, "Итоговый файл :"},
        ControlCase{"chkBox", frm2Layout.chkBox, {360, 1320, 4092, 252}, "Без вопросов затереть прошлый итоговый файл"},
        ControlCase{"cmd", frm2Layout.cmd, {1440, 1800, 1812, 372}, "УДАЛЕНИЕ"}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST(Frm2LayoutTable, ClientAreaAndTitle) {
    EXPECT_EQ(frm2Layout.clientWidth, 4725);
    EXPECT_EQ(frm2Layout.clientHeight, 2505);
    EXPECT_STREQ(texts::applicationTitle, "Удаление дублей");
}

// Each label ends before its text box, at every DPI: right-aligned, it
// stands next to the box it names.
TEST(Frm2LayoutTable, EachLabelEndsLeftOfItsTextBox) {
    for (unsigned dpi : {96u, 120u, 144u, 192u}) {
        for (std::size_t index = 0; index < 2; ++index) {
            const Box label = twipsToPixels(frm2Layout.lbl[index].twips, dpi);
            const Box box = twipsToPixels(frm2Layout.txtBox[index].twips, dpi);
            EXPECT_LT(label.left + label.width, box.left) << "dpi " << dpi << ", index " << index;
        }
    }
}

// The captions hold no access keys: a '&' would turn into an underlined
// letter in both toolkits.
TEST(Frm2LayoutTable, CaptionsHoldNoAccessKeys) {
    for (const auto* control : {&frm2Layout.lbl[0], &frm2Layout.lbl[1], &frm2Layout.chkBox, &frm2Layout.cmd})
        EXPECT_EQ(std::string(control->text).find('&'), std::string::npos) << control->text;
}

TEST(Frm2LayoutTable, FocusMovesFromTheSourceToTheButton) {
    using window_core::FocusStop;
    EXPECT_EQ(window_core::tabOrder,
              (std::array{FocusStop::txtBox0, FocusStop::txtBox1, FocusStop::chkBox, FocusStop::cmd}));
}

}  // namespace
