/*
 * Walks the customer through pulling the card and putting it back: one loop polls until the reader
 * reports no card, a second until it reports one, while a dialog shows the matching picture. Both
 * loops draw on the same budget through Spend and keep the last known state when a query fails.
 * The prompt lives in an inner scope, so its window is gone before the card and the reader are
 * disconnected.
 */
#include "prompt/CardInOut.h"

#include "base/Clock.h"
#include "base/DebugOutput.h"
#include "gdi/Picture.h"
#include "reader/IfdReader.h"
#include "resources/ResourceData.h"
#include "resources/templates/Template191.h"
#include "window/ClientDC.h"
#include "window/MessageLoop.h"

namespace {

constexpr int kPromptTemplate = template191::kId;
constexpr int kPictureControl = template191::kPicture;
constexpr int kPullOutPicture = 1052;
constexpr int kInsertPicture = 1053;
// Must equal the value IFD_CheckCardInsert gives for a present card; 1 and 2 both count as no card
// here.
constexpr int kCardPresent = 0;

bool Stopping() {
    return platform::MessageLoop::Current().Queue()->StopRequested();
}

// The prompt for one call: created shown, destroyed when the call ends.
class Prompt {
public:
    bool Open() {
        if (!dialog_.Create(kPromptTemplate)) {
            return false;
        }
        dialog_.ShowWindow(SW_SHOW);
        dialog_.SetForegroundWindow();
        Show(CCardInOutDlg::PullOut);
        return true;
    }

    // The state must be set before DrawStateImage, which picks the picture from it.
    void Show(int state) {
        dialog_.UpdateData(FALSE);
        dialog_.UpdateWindow();
        dialog_.state = state;
        dialog_.DrawStateImage();
    }

    ~Prompt() {
        if (dialog_.GetSafeHwnd() != nullptr) {
            dialog_.ShowWindow(SW_HIDE);
            dialog_.DestroyWindow();
        }
    }

private:
    CCardInOutDlg dialog_;
};

// One poll of the reader: the state it reports, or the last one known when the query fails.
void Query(IfdContext& ifd, int& state, const char16_t* trace) {
    int reported = state;
    if (IFD_CheckCardInsert(ifd, {}, reported) == 0) {
        state = reported;
    }
    OutputDebugStringW(trace);
}

// Counts a poll off the budget: false when it is used up.
bool Spend(int& budget) {
    // The count drops before the test, so a budget of 3 allows three polls: true at 2 and 1, false
    // at 0.
    Sleep(100);
    return --budget > 0;
}

// The pause runs before the caller's Prompt is destroyed, so the window stays up for another half
// second on failure.
std::int32_t Fail() {
    Sleep(500);
    return RC_CARDINOUT_FAILED;
}

}  // namespace

CCardInOutDlg::CCardInOutDlg() : CDialog(kPromptTemplate) {}

void CCardInOutDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kPictureControl, picture_);
}

void CCardInOutDlg::DrawStateImage() {
    const int id = state == Insert ? kInsertPicture : kPullOutPicture;
    const auto bytes = resources::FindResourceData("IMAGE", id);
    const auto image = bytes ? platform::DecodePicture(*bytes) : std::nullopt;
    // A missing or undecodable picture leaves the window as it is; the polling goes on without it.
    if (!image) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    {
        // The inner block ends the device context's life before the window is updated.
        CClientDC dc(this);
        dc.DrawImage(*image, client);
    }
    UpdateWindow();
}

std::int32_t InnerCardInOut(IfdContext& ifd, int budget) {
    OutputDebugStringW(u"In function InnerCardInOut\n");
    if (budget <= 0) {
        return RC_CARDINOUT_FAILED;
    }
    // Starting as present means that failed queries in the first loop keep waiting and are not
    // taken for a removed card.
    int state = kCardPresent;
    {
        Prompt prompt;
        if (!prompt.Open()) {
            return RC_CARDPROMPT_NOMEM;
        }

        // Wait for the card to leave the reader.
        for (;;) {
            Query(ifd, state, u"after IFD_CheckCardInsert\n");
            if (IFD_IsReaderPresent(ifd) != 1 || Stopping()) {
                return Fail();
            }
            if (state != kCardPresent) {
                break;
            }
            // Tested after the state, so a card pulled out on the last allowed poll still counts.
            if (!Spend(budget)) {
                return Fail();
            }
        }

        // Wait for it to come back.
        prompt.Show(CCardInOutDlg::Insert);
        OutputDebugStringW(u"asking plug in card\n");
        Sleep(500);
        // The budget is carried over: with 10 at the start and 4 spent on the first stage, 6 polls
        // are left. The state is still "no card", so a failed query keeps waiting here too.
        for (;;) {
            Query(ifd, state, u"after 2nd IFD_CheckCardInsert\n");
            Sleep(500);
            if (IFD_IsReaderPresent(ifd) != 1 || Stopping()) {
                return Fail();
            }
            Sleep(500);
            if (state == kCardPresent) {
                break;
            }
            if (!Spend(budget)) {
                return Fail();
            }
        }
        Sleep(300);
    }
    IFD_DisConnectCard(ifd);
    IFD_DisConnectReader(ifd);
    Sleep(100);
    return 0;
}
