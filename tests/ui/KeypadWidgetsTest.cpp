/*
 * Draws the picture control and the keypad button into bitmaps and checks the result pixel by
 * pixel, mostly by comparing sets of coordinates of one colour. The fixture opens a small dialog
 * from a local template in a headless host, runs a test's checks while the window is shown and
 * then closes it. Scoped random sources replace the real one where noise, code digits or font
 * values must be repeatable, or where the source has to fail. The tests of the key's faces need no
 * window: they hand the button a draw request that points at a bitmap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>
#include <utility>

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "crypto/RandomSource.h"
#include "support/QtTestApplication.h"
#include "support/ScriptedRandom.h"
#include "toolkit/KeypadButton.h"
#include "toolkit/PictureControl.h"
#include "toolkit/PictureNoise.h"
#include "window/BitmapDC.h"
#include "window/Dialog.h"
#include "window/HeadlessHost.h"

namespace {

using namespace std::chrono_literals;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 85, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kTemplateId = 9201;
constexpr int kCodeId = 1045;
constexpr int kFieldId = 1022;
constexpr int kKeyId = 1032;

using Pixels = std::set<std::pair<int, int>>;

// Matches the colour exactly, so near shades do not count. Keeping coordinates rather than a total
// lets two drawings be compared for shape and position.
Pixels PixelsOf(const platform::Bitmap& picture, COLORREF colour) {
    Pixels found;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (picture.Colour(x, y) == colour) {
                found.emplace(x, y);
            }
        }
    }
    return found;
}

// Nothing is clipped to a picture, so comparing the result with a real drawing works only while
// the moved text stays inside the bitmap.
Pixels Shifted(const Pixels& pixels, int dx, int dy) {
    Pixels moved;
    for (const auto& [x, y] : pixels) {
        moved.emplace(x + dx, y + dy);
    }
    return moved;
}

// The character cells of a picture (20 or 25 pixels wide) that hold text.
std::vector<int> CellsWithText(const platform::Bitmap& picture, int cell) {
    std::set<int> cells;
    for (const auto& [x, y] : PixelsOf(picture, kGreen)) {
        // Integer division maps a pixel to its cell: with 20-pixel cells, x = 25 lands in cell 1.
        // The set drops duplicates and sorts, so the result compares directly with a list such as
        // 0, 1.
        cells.insert(x / cell);
    }
    return {cells.begin(), cells.end()};
}

// Range(3) gives 0, 1, 2: the expected cells when the first three characters are all drawn.
std::vector<int> Range(int count) {
    std::vector<int> values(static_cast<std::size_t>(count));
    std::iota(values.begin(), values.end(), 0);
    return values;
}

using enum platform::ControlKind;
using namespace platform::dlg;

// The ids must match those bound in DoDataExchange. OwnerDraw makes the key paint itself through
// DrawItem.
constexpr platform::ControlTemplate kControls[] = {
    {kCodeId, Picture, u"", 10, 10, 13, 12},
    {kFieldId, Picture, u"", 10, 30, 14, 12, Notify},
    {kKeyId, Button, u"0", 10, 60, 20, 14, OwnerDraw | Raised},
};
constexpr platform::DialogTemplate kTemplate{
    kTemplateId, u"keypad widgets", {u"新細明體", 12}, 300, 100, Caption | ModalFrame, kControls};

class WidgetDialog : public CDialog {
public:
    WidgetDialog() : CDialog(kTemplate) {}

    GRD_image code;
    GRD_image field;
    ImgBtn key;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kCodeId, code);
        DDX_Control(dx, kFieldId, field);
        DDX_Control(dx, kKeyId, key);
    }
};

class KeypadWidgets : public ::testing::Test {
protected:
    // Declared before useClock, which refers to it; members are destroyed in reverse order, so the
    // clock outlives its installation.
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    platform::HeadlessHost host;
    WidgetDialog dialog;

    // Runs the checks while the dialog is open, then closes it once the steps they scheduled have
    // run.
    void WhileOpen(std::function<void(platform::ScriptedWindow&)> checks) {
        host.OnShow(kTemplateId, [checks = std::move(checks)](platform::ScriptedWindow& window) {
            // A fatal assertion inside the checks returns from that lambda alone. The close below
            // is still scheduled, so a failed test does not leave DoModal waiting.
            checks(window);
            window.After(0ms, [](platform::ScriptedWindow& last) { last.Close(); });
        });
        // DoModal returns after the window has closed, so checks may capture a test's locals by
        // reference.
        ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    }
};

TEST_F(KeypadWidgets, FieldsArePaddedAndDrawTheirWidthInCharacters) {
    struct Case {
        CString text;
        // Counted in characters; the picture is 20 pixels wide for each, so 10 gives 200.
        int width;
        CString shown;
        std::vector<int> cellsWithText;
    };
    // The stored text and the picture follow different limits. A text longer than the width is
    // stored whole but drawn cut off, and at most 20 blanks are added: "88" at width 24 is stored
    // as 2 + 20 = 22 characters, while its picture is still 24 * 20 = 480 pixels wide.
    const Case cases[] = {
        {u"12", 10, u"12        ", {0, 1}},
        {u"1234567890123", 10, u"1234567890123", Range(10)},  // only the first ten drawn
        {u"", 24, CString(u' ', 20), {}},                     // at most 20 blanks
        {u"88", 24, u"88" + CString(u' ', 20), {0, 1}},
    };
    const ScriptedRandom random(5);
    WhileOpen([&](platform::ScriptedWindow&) {
        for (const Case& c : cases) {
            ASSERT_EQ(dialog.field.DrawField(dialog.field.Bitmap, c.text, c.width, FALSE, FALSE),
                      0);
            const platform::Bitmap picture = dialog.field.GetBitmap();
            EXPECT_EQ(picture.Size(), (CSize{20 * c.width, 20})) << c.text.ToUtf8();
            EXPECT_EQ(dialog.field.ShownText, c.shown);
            EXPECT_EQ(CellsWithText(picture, 20), c.cellsWithText) << c.text.ToUtf8();
            EXPECT_TRUE(PixelsOf(picture, kRed).empty());
            // The member passed as the argument stays null after a successful drawing; the picture
            // is read through GetBitmap.
            EXPECT_TRUE(dialog.field.Bitmap.IsNull());
        }
        // A width of 0 is refused before the stored text changes, so ShownText still holds the 22
        // characters of the last case.
        EXPECT_EQ(dialog.field.DrawField(dialog.field.Bitmap, u"1", 0, FALSE, FALSE), -1);
        EXPECT_EQ(dialog.field.ShownText, u"88" + CString(u' ', 20));
    });
}

TEST_F(KeypadWidgets, TheActiveFieldIsFramedInRedUntilTheNextDrawing) {
    const ScriptedRandom random(5);  // keeps the noise off the frame
    WhileOpen([&](platform::ScriptedWindow& window) {
        // The last argument asks for the red frame. The empty text leaves ten blank cells, so no
        // caption pixels get in the way.
        ASSERT_EQ(dialog.field.DrawField(dialog.field.Bitmap, u"", 10, FALSE, TRUE), 0);
        const platform::Bitmap framed = dialog.field.GetBitmap();
        // Ten cells of 20 pixels make the picture 200 by 20, so its last column is 199 and its
        // last row 19.
        for (int x = 0; x < 200; ++x) {
            EXPECT_EQ(framed.Colour(x, 0), kRed) << x;
            EXPECT_EQ(framed.Colour(x, 19), kRed) << x;
        }
        for (int y = 0; y < 20; ++y) {
            EXPECT_EQ(framed.Colour(0, y), kRed) << y;
            EXPECT_EQ(framed.Colour(199, y), kRed) << y;
        }
        // The frame is one pixel thick: the next pixel inwards is already white.
        EXPECT_EQ(framed.Colour(1, 1), kWhite);
        dialog.field.UpdateWindow();
        EXPECT_EQ(window.Control(kFieldId).image, framed);

        // Ten blanks give a picture of the same size as the framed one, so the missing red shows
        // that the frame belongs to one drawing and does not carry over.
        ASSERT_EQ(dialog.field.DrawTextImage(dialog.field.Bitmap, CString(u' ', 10)), 0);
        const platform::Bitmap plain = dialog.field.GetBitmap();
        EXPECT_EQ(plain.Size(), (CSize{200, 20}));
        EXPECT_TRUE(PixelsOf(plain, kRed).empty());
        EXPECT_TRUE(PixelsOf(plain, kGreen).empty());
    });
}

TEST_F(KeypadWidgets, PicturesHoldOnlyWhiteTextFrameAndNoiseColours) {
    // Verification code "345012": 3; 4; 9 % 6 = 3 repeats a digit, so do 14 % 10 = 4 and
    // 23 % 10 = 3, each time compared from the first digit again, until 5; then 0, 1, 2.
    WhileOpen([&](platform::ScriptedWindow&) {
        const ScriptedRandom random(7, {3, 4, 9, 14, 23, 5, 0, 1, 2});
        const std::uint32_t noise = random.FillValue();
        // The remainder plus one lies between 1 and 254, so the line colour can be neither black
        // nor white. All three parts come from one value, which makes it a grey.
        const COLORREF lines = RGB(noise % 254 + 1, noise % 254 + 1, noise % 254 + 1);
        // Here the remainder lies between 0 and 254: black is possible, white is not, so noise
        // pixels cannot be mistaken for the background.
        const COLORREF pixels = RGB(noise % 255, noise % 255, noise % 255);
        const std::set<COLORREF> allowed = {kWhite, kGreen, kRed, lines, pixels};
        ASSERT_EQ(dialog.code.DrawVerifyCode(dialog.code.Bitmap), 0);
        EXPECT_EQ(dialog.code.VerifyCode, u"345012");
        const platform::Bitmap code = dialog.code.GetBitmap();
        // Code characters use cells of 25 pixels, not 20: 6 * 25 = 150.
        EXPECT_EQ(code.Size(), (CSize{150, 25}));
        EXPECT_EQ(CellsWithText(code, 25), Range(6));

        // The two flags ask for the random font and the frame, which is why red is among the
        // allowed colours.
        ASSERT_EQ(dialog.field.DrawField(dialog.field.Bitmap, u"***", 12, TRUE, TRUE), 0);
        const platform::Bitmap field = dialog.field.GetBitmap();
        ASSERT_EQ(dialog.field.DrawTextImage(dialog.field.Bitmap, u"1000"), 0);
        const platform::Bitmap text = dialog.field.GetBitmap();
        // DrawTextImage does not pad: four characters give 4 * 20 = 80 pixels.
        EXPECT_EQ(text.Size(), (CSize{80, 20}));
        EXPECT_EQ(dialog.field.ShownText, u"1000");

        for (const platform::Bitmap* picture : {&code, &field, &text}) {
            EXPECT_FALSE(PixelsOf(*picture, kGreen).empty());
            for (int y = 0; y < picture->Height(); ++y) {
                for (int x = 0; x < picture->Width(); ++x) {
                    EXPECT_TRUE(allowed.contains(picture->Colour(x, y))) << x << "," << y;
                }
            }
        }
        // The two drawings carry different noise: lines appear in the field and single pixels in
        // the plain text.
        EXPECT_FALSE(PixelsOf(field, lines).empty());
        EXPECT_FALSE(PixelsOf(text, pixels).empty());
    });
}

TEST_F(KeypadWidgets, TheRandomFontTakesWeightAndSlantFromTwoFreshValues) {
    WhileOpen([&](platform::ScriptedWindow&) {
        const ScriptedRandom random(7, {1234, 567});  // the key's faces are drawn by now
        ASSERT_EQ(dialog.field.DrawField(dialog.field.Bitmap, u"**", 12, TRUE, FALSE), 0);
        // 1234 % 700 = 534 and 567 % 200 = 167, so the order of the two scripted values matters:
        // weight first, then slant.
        EXPECT_EQ(dialog.field.Font.lfWeight, 1234 % 700);
        EXPECT_EQ(dialog.field.Font.lfEscapement, 567 % 200);
        // The same control is drawn again without the random font, to show that weight and slant
        // return to fixed values.
        ASSERT_EQ(dialog.field.DrawField(dialog.field.Bitmap, u"**", 12, FALSE, FALSE), 0);
        EXPECT_EQ(dialog.field.Font.lfWeight, FW_BOLD);
        EXPECT_EQ(dialog.field.Font.lfEscapement, 0);
    });
}

TEST(VerifyCode, SixDistinctDigits) {
    // This test uses the unscripted source, so it needs many rounds. Six independent digits would
    // all differ in about 15 of 100 codes, so a generator that allowed repeats would fail here
    // almost at once.
    for (int round = 0; round < 200; ++round) {
        const CString code = MakeVerifyCode();
        ASSERT_EQ(code.GetLength(), 6);
        // A set drops repeats, so six entries from a text of length six prove that the digits are
        // distinct.
        const std::set<char16_t> digits(code.Str().begin(), code.Str().end());
        EXPECT_EQ(digits.size(), 6u) << code.ToUtf8();
        for (const char16_t digit : digits) {
            EXPECT_TRUE(digit >= u'0' && digit <= u'9');
        }
    }
}

TEST_F(KeypadWidgets, AFailingRandomSourceDrawsNothingAndIsReported) {
    const std::pair<const char*, std::function<int(GRD_image&)>> drawings[] = {
        {"code", [](GRD_image& p) { return p.DrawVerifyCode(p.Bitmap); }},
        {"text", [](GRD_image& p) { return p.DrawTextImage(p.Bitmap, u"12"); }},
        {"field", [](GRD_image& p) { return p.DrawField(p.Bitmap, u"12", 10, FALSE, TRUE); }},
        {"random font", [](GRD_image& p) { return p.DrawField(p.Bitmap, u"12", 10, TRUE, TRUE); }},
    };
    WhileOpen([&](platform::ScriptedWindow&) {
        for (const auto& [name, draw] : drawings) {
            // A successful drawing first gives the control a picture and a code. Without them the
            // checks for emptiness below would pass even if a failure cleared nothing.
            ASSERT_EQ(dialog.code.DrawVerifyCode(dialog.code.Bitmap), 0);
            dialog.code.ShownText = u"before";
            platform::DebugCapture trace;
            {
                // The inner scope ends the failure right after the drawing, so the next pass can
                // prepare the control with a working source.
                const crypto::ScopedRandomSource failing(
                    [](std::span<unsigned char>) { return false; });
                EXPECT_EQ(draw(dialog.code), -1) << name;
            }
            EXPECT_TRUE(dialog.code.GetBitmap().IsNull()) << name;
            EXPECT_TRUE(dialog.code.VerifyCode.IsEmpty()) << name;
            EXPECT_TRUE(dialog.code.ShownText.IsEmpty()) << name;
            // The whole trace is compared, so the message must appear exactly once for each failed
            // drawing.
            EXPECT_EQ(trace.Text(), "The rand_s function failed!\n") << name;
        }
        // A source stuck on one value can never make six distinct digits: refused, not a hang.
        const ScriptedRandom stuck(0);
        EXPECT_EQ(dialog.code.DrawVerifyCode(dialog.code.Bitmap), -1);
        EXPECT_TRUE(dialog.code.VerifyCode.IsEmpty());
        EXPECT_TRUE(MakeVerifyCode().IsEmpty());
    });
}

// A keypad face as the layer draws it: the key's item rectangle inside its raised edge.
platform::Bitmap Face(ImgBtn& key, UINT state, UINT type = ODT_BUTTON) {
    // Filled with a grey that differs from the white and green looked for, so an unpainted pixel
    // stays recognisable.
    platform::Bitmap face(38, 26, 0xFF808080U);
    // The context draws into the local bitmap and the request holds its address, so both must
    // exist until DrawItem returns.
    platform::BitmapDC dc(face);
    DRAWITEMSTRUCT item;
    item.CtlType = type;
    item.itemState = state;
    item.hDC = &dc;
    item.rcItem = CRect(0, 0, 38, 26);
    key.DrawItem(&item);
    return face;
}

TEST(KeypadKey, PressedAndDisabledFacesMoveTheCaption) {
    const ScriptedRandom random(9);  // the same noise on every face
    ImgBtn key;
    key.Caption = u"7";
    const platform::Bitmap normal = Face(key, 0);
    const Pixels text = PixelsOf(normal, kGreen);
    ASSERT_FALSE(text.empty());
    // Pressing moves the caption one pixel right and down: a green pixel at (10, 8) must reappear
    // at (11, 9).
    EXPECT_EQ(PixelsOf(Face(key, ODS_SELECTED), kGreen), Shifted(text, 1, 1));
    Pixels twice = text;
    // A disabled key draws its caption twice, in the normal place and one pixel right and down.
    // The union is compared because the two copies may overlap.
    twice.merge(Shifted(text, 1, 1));
    EXPECT_EQ(PixelsOf(Face(key, ODS_DISABLED), kGreen), twice);
    // White under the noise and the caption; no frame.
    EXPECT_EQ(normal.Colour(37, 25), kWhite);
    EXPECT_EQ(normal.Colour(0, 25), kWhite);

    key.Caption.Empty();
    EXPECT_TRUE(PixelsOf(Face(key, 0), kGreen).empty());
    // Only buttons are drawn.
    EXPECT_EQ(Face(key, 0, 3), platform::Bitmap(38, 26, 0xFF808080U));
}

TEST(KeypadKey, AFailingRandomSourceLeavesAWhiteFace) {
    const crypto::ScopedRandomSource failing([](std::span<unsigned char>) { return false; });
    ImgBtn key;
    key.Caption = u"7";
    const platform::Bitmap face = Face(key, 0);
    // All 38 * 26 = 988 pixels are white: the background is still painted over the grey, but the
    // failure drops the caption along with the noise.
    EXPECT_EQ(PixelsOf(face, kWhite).size(), 38u * 26u);
}

TEST_F(KeypadWidgets, ANewCaptionShowsAtTheKeysNextDraw) {
    WhileOpen([&](platform::ScriptedWindow& window) {
        EXPECT_EQ(window.Control(kKeyId).face.Size(), (CSize{38, 26}));
        // The template gives this key the text "0", yet no green is drawn: the face takes its text
        // from the Caption member, which is still empty.
        EXPECT_TRUE(PixelsOf(window.Control(kKeyId).face, kGreen).empty());
        dialog.key.Caption = u"4";
        // Invalidate marks the key for repainting and UpdateWindow paints it at once, so the new
        // face can be read in the same callback.
        dialog.key.Invalidate();
        dialog.key.UpdateWindow();
        EXPECT_FALSE(PixelsOf(window.Control(kKeyId).face, kGreen).empty());
        EXPECT_FALSE(PixelsOf(window.Control(kKeyId).pressedFace, kGreen).empty());
    });
}

}  // namespace
