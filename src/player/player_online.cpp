/*
 * Runs an online test pass on the GUI thread. beginPass makes a new OnlineTestState, starts its
 * server, puts the link and its QR code on the full-screen window, and runs the control panel
 * modally until the operator goes on. Each vote method publishes its question, installs a handler
 * that writes into the play's recorder, and runs the voting stage. Votes reach runPostedVote
 * through the full-screen window's poster; each one is counted in votesHandled before the current
 * handler gets it. handleAcceptedVotes runs the event loop until that count catches up with the
 * state's accepted count. The shared self pointer is set to null in the destructor, so posted
 * calls and panel handlers that run later do nothing.
 */
#include "player/player_online.h"

#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/image.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "avifile/avi_system.h"
#include "common/dialog_place.h"
#include "common/event_loop_wait.h"
#include "common/prompt.h"
#include "network/corvidwebserver/webserver.h"
#include "player/dlg_before_video.h"
#include "player/dlg_send_archive.h"
#include "player/full_screen_wnd.h"
#include "player/network_control_panel.h"
#include "player/online_vote_post.h"
#include "player/picture_layout.h"
#include "player/qr_picture.h"
#include "task/answer_getter.h"
#include "task/method_custom.h"
#include "task/play.h"
#include "task/task_properties.h"

namespace {

// Between the operator's panel and the edge of the display, and between the panel and what it
// keeps clear of on the display it shares with the observers' screen.
constexpr int kPanelGap = 16;

const std::vector<std::wstring> kDsisLabels = {L"Imperceptible", L"Perceptible, but not annoying",
                                               L"Slightly annoying", L"Annoying", L"Very annoying"};
// Seven labels with "Same quality" in the middle at index 3, so index - 3 gives it 0.
const std::vector<std::wstring> kScacjLabels = {
    L"Left is much better",      L"Left is better",  L"Left is slightly better", L"Same quality",
    L"Right is slightly better", L"Right is better", L"Right is much better"};
// Three labels with "Same quality" at index 1, so index - 1 gives it 0.
const std::vector<std::wstring> kScacjBinaryLabels = {L"Left is better", L"Same quality",
                                                      L"Right is better"};
// Five labels from index 0 "Excellent" to index 4 "Bad"; 100 - 25 x index maps them to 100 down to
// 0.
const std::vector<std::wstring> kDscqsLabels = {L"Excellent", L"Good", L"Fair", L"Poor", L"Bad"};

// The questions vector is moved into the message; qIndex is the play's question index for this
// vote.
OnlineMessage questionMessage(int question, std::vector<OnlineQuestion> questions) {
  OnlineMessage message;
  message.qIndex = question;
  message.type = OnlineMessage::Question;
  message.questions = std::move(questions);
  return message;
}

// The recorder of the running play when it takes answers of type T, else null.
template <class T>
AnswerGetter<T>* recorderOf(VIXOplay* play) {
  // dynamic_cast gives null when the recorder takes another answer type, and also when the
  // recorder is empty, so a handler drops votes that its method's recorder cannot take.
  return play ? dynamic_cast<AnswerGetter<T>*>(play->recorder.get()) : nullptr;
}

// The toolkit's picture of a QR code; it takes a buffer of its own.
wxImage toImage(const QrPicture& picture) {
  // A code with no side gives an empty image rather than a zero-sized buffer.
  if (picture.size <= 0) return wxImage();
  // The buffer comes from malloc because the wxImage constructor that takes a data pointer owns it
  // and releases it with free(); the vector must hold size x size x 3 bytes, which wxImage reads.
  auto* data = static_cast<unsigned char*>(std::malloc(picture.rgb.size()));
  if (!data) return wxImage();
  std::memcpy(data, picture.rgb.data(), picture.rgb.size());
  return wxImage(picture.size, picture.size, data);  // frees the buffer with free()
}

}  // namespace

// Without a full-screen window no panel is made; controlPanel stays null and beginPass returns
// false.
PlayerOnline::PlayerOnline() {
  if (!fullScreenWnd) return;
  controlPanel = new NetworkControlPanel(fullScreenWnd, &interrupter);
  // The panel goes with its parent when the toolkit destroys the full-screen window first.
  controlPanel->Bind(wxEVT_DESTROY, [self = self, panel = controlPanel](wxWindowDestroyEvent& e) {
    e.Skip();
    if (*self && e.GetEventObject() == panel) (*self)->controlPanel = nullptr;
  });
  // Every size change of the panel posts one panelResized call.
  controlPanel->Bind(wxEVT_SIZE, [self = self, panel = controlPanel](wxSizeEvent& e) {
    e.Skip();
    // After the toolkit has taken the new size; dropped with the panel when it goes first.
    panel->CallAfter([self] {
      if (*self) (*self)->panelResized();
    });
  });
}

// Clearing *self before Destroy means panel handlers and posted calls that still run find no
// player.
PlayerOnline::~PlayerOnline() {
  onlineState.reset();
  *self = nullptr;
  if (controlPanel) controlPanel->Destroy();
  controlPanel = nullptr;
}

std::wstring PlayerOnline::link() const {
  if (!play || !play->context.network) return {};
  // Browsers and phones' readers take an IPv6 address only in brackets.
  return L"http://" + fromUtf8(linkHost(play->context.host)) + L":" +
         std::to_wstring(play->context.port);
}

// ---------------------------------------------------------------- the pass

bool PlayerOnline::beginPass() {
  // Any of these missing ends the pass before a server is started.
  if (!play || !fullScreenWnd || !controlPanel) return false;
  linkAddress = link();
  // The QR code holds the UTF-8 form of the link text.
  linkPicture = toImage(makeQrPicture(toUtf8(linkAddress)));
  const wxString address(linkAddress);

  const std::wstring& taskName = play->context.loadedTask.task.name;
  // The old state's browsers see the end of its test.
  onlineState.reset();
  // The handled count restarts with each state, because handleAcceptedVotes compares it with the
  // new state's accepted count; if a previous pass handled 12 votes, the first wait of the next
  // pass would otherwise end before its votes arrived.
  votesHandled->set(0);
  // The vote sink posts every vote through the full-screen window's poster, so runPostedVote runs
  // on the GUI thread, and only while self still points at this player.
  onlineState = std::make_unique<OnlineTestState>(
      L"Welcome to test " + taskName, L"Please, enter your name",
      L"You are registered to test " + taskName + L"\nThe test will be started soon",
      postVotesTo(fullScreenWnd->poster.helper(),
                  [self = self](OnlineVote& vote) {
                    if (*self) (*self)->runPostedVote(vote);
                  }),
      play->context.port, onlineOptions);
  // If the server cannot listen, the pass ends here; the prompt has no parent and the full-screen
  // window is not presented.
  if (!onlineState->startServer()) {
    vixo::Prompt prompt;
    prompt.caption = "Server start";
    prompt.text = "Can't start server listening\nCheck firewall configure or try another port";
    prompt.style = wxOK | wxICON_ERROR;
    vixo::showPrompt(prompt);
    return false;
  }

  // The panel gets its link and its counters, then Layout and Fit, so that its size is final
  // before keepLinkClearOfPanel measures it.
  fullScreenWnd->present();
  controlPanel->addressLink->SetURL(address);
  controlPanel->addressLink->SetLabelText(address);
  controlPanel->bindObserverCount(onlineState->observerCount());
  controlPanel->voteCountSource = onlineState->voteCount();
  controlPanel->Layout();
  controlPanel->Fit();
  keepLinkClearOfPanel();

  // The waiting stage runs again only when nobody is connected, the operator did not interrupt,
  // and the operator answers No to the prompt.
  for (;;) {
    controlPanel->setStage("Waiting connections", "Start test", -1, false, false, 0);
    runModal(*controlPanel);
    // The panel can be destroyed with its parent during the modal run; the pass then ends.
    if (!controlPanel) break;
    if (onlineState->observerCount()->get() > 0 || interruptRequested->get()) break;
    vixo::Prompt prompt;
    prompt.parent = fullScreenWnd;
    prompt.caption = "No connections";
    prompt.text = "Do you want to start test without observers?";
    prompt.style = wxYES_NO | wxICON_INFORMATION;
    if (vixo::showPrompt(prompt) == wxID_YES) break;
  }
  // False when the operator interrupted or the panel is gone.
  return !interruptRequested->get() && controlPanel;
}

void PlayerOnline::showInstructions(const std::wstring& message) {
  if (isStopRequested() || !controlPanel) return;
  // A weak reference, because the dialog can be destroyed with its parent during the modal run;
  // the final Destroy is then skipped.
  wxWeakRef<wxDialog> dialog =
      new DlgBeforeVideo(fullScreenWnd, message, false, false, false, false, play, &interrupter);
  // On a display of its own, the dialog keeps the place it chose for itself.
  if (sharesDisplay()) {
    // Beside the panel, whose buttons the operator needs while the observers read.
    const wxRect area = vixo::displayWorkArea(fullScreenWnd->displayIndex);
    // The panel's rectangle as runModal will place it; placeClearOf then puts the dialog inside
    // the work area, kPanelGap away from it.
    const wxRect panel = vixo::placedRect(*controlPanel, questionsX, questionsY);
    const wxSize size = dialog->GetSize();
    const picture_layout::Rect place = picture_layout::placeClearOf(
        {area.x, area.y, area.width, area.height}, {panel.x, panel.y, panel.width, panel.height},
        {size.x, size.y}, kPanelGap);
    dialog->Move(place.x, place.y);
  }
  dialog->Show();
  vixo::presentSoon(dialog.get());  // above the full-screen window; the panel comes over it

  OnlineMessage attention;
  attention.type = OnlineMessage::Text;
  attention.text = L"Attention to the screen";
  // The browsers see the notice only while a state exists.
  if (onlineState) onlineState->publish(attention);

  // The instruction time from the task's properties becomes the stage's countdown in seconds.
  const int seconds = static_cast<int>(getTaskProperties().networkInstrTime.getIntegerProperty(
      play->context.loadedTask.task.properties));
  controlPanel->setStage("Viewing instructions", "Show video", seconds, false, false, 0);
  runModal(*controlPanel);
  if (dialog) dialog->Destroy();
}

bool PlayerOnline::sharesDisplay() const {
  // The panel's centre point decides which display it is on, and that display is compared with the
  // full-screen window's.
  return fullScreenWnd && vixo::displayRectAt({questionsX, questionsY}) ==
                              vixo::displayRect(fullScreenWnd->displayIndex);
}

void PlayerOnline::keepLinkClearOfPanel() {
  const wxString address(linkAddress);
  // From the code's own size.
  fullScreenWnd->showLink(address, linkPicture);
  // Reset first, so panelResized ignores size changes unless this lays the panel out on a shared
  // display below.
  laidOutPanel = wxDefaultSize;
  if (!sharesDisplay()) return;
  const wxRect display = vixo::displayRect(fullScreenWnd->displayIndex);
  // The panel is a dialog: the desktop keeps it out of its own bars, so it is laid out inside
  // the display's work area, in the window's coordinates.
  const wxRect area = vixo::displayWorkArea(fullScreenWnd->displayIndex);
  // The size laid out for is kept, so that panelResized can tell when the panel grows beyond it.
  const wxSize panel = laidOutPanel = controlPanel->GetSize();
  const wxSize link = fullScreenWnd->linkBoxSize();
  // The smallest side allowed is twice the image's width; a code image 33 pixels wide gives at
  // least 66 pixels.
  const int side = fullScreenWnd->linkPictureSide();
  // Two pixels a module at the least, for a phone's camera.
  const picture_layout::PanelPlace place = picture_layout::placePanelBesideLink(
      {display.width, display.height},
      {area.x - display.x, area.y - display.y, area.width, area.height}, {panel.x, panel.y},
      {link.x, link.y}, side, 2 * linkPicture.GetWidth(), kPanelGap);
  // The link is shown again only if the layout shrank the code or moved it down; otherwise the
  // first showLink stands.
  if (place.pictureSide < side || place.pictureTop > 0)
    fullScreenWnd->showLink(address, linkPicture, place.pictureSide, place.pictureTop);
  // The centre at which runModal places the panel where it was put.
  const wxPoint centre =
      vixo::centreAt(*controlPanel, {display.x + place.panel.x, display.y + place.panel.y});
  // placePanelBesideLink works relative to the display, so display.x and display.y are added back
  // before taking the centre.
  questionsX = centre.x;
  questionsY = centre.y;
}

// Acts only after a layout on a shared display, and only while the panel is shown.
void PlayerOnline::panelResized() {
  if (!controlPanel || !controlPanel->IsShown() || !fullScreenWnd || laidOutPanel == wxDefaultSize)
    return;
  const wxSize size = controlPanel->GetSize();
  // Only growth relays out; laid out at 400x300, a panel of 420x300 is laid out again, and one of
  // 380x300 is not.
  if (size.x <= laidOutPanel.x && size.y <= laidOutPanel.y) return;
  keepLinkClearOfPanel();
  // Moves the panel to the centre just computed.
  vixo::keepAt(controlPanel, questionsX, questionsY);
}

bool PlayerOnline::runVotingStage() {
  // Without a panel the question counts as answered.
  if (!controlPanel) return true;
  const auto& properties = play->context.loadedTask.task.properties;
  const VixoProperties& p = getTaskProperties();
  // "networkMinTime" holds the longest time for an answer and "networkMaxTime" the shortest
  // (their labels say so).
  const int countdown = static_cast<int>(p.networkMinTime.getIntegerProperty(properties));
  const int minimum = static_cast<int>(p.networkMaxTime.getIntegerProperty(properties));
  controlPanel->setStage("Voting", "Stop voting", countdown, true, true, minimum);
  runModal(*controlPanel);
  // Votes accepted during the stage are handled before the caller goes on, so they are recorded by
  // this question's handler before the next ask replaces it.
  handleAcceptedVotes();
  // repeatRequested is read only when the panel still exists.
  return !(controlPanel && controlPanel->repeatRequested);
}

PlayerOnline::VoteHandler PlayerOnline::singleMark(int (*mark)(int index)) {
  return [this, mark](int question, int subQuestion, const std::wstring& name,
                      const std::vector<int>& votes, const std::string&) {
    AnswerGetter<int>* recorder = recorderOf<int>(play);
    // Only sub-question 0 with exactly one index is taken; any other vote is dropped.
    if (!recorder || subQuestion != 0 || votes.size() != 1) return;
    recorder->setAnswer(question, name, mark(votes[0]));
  };
}

bool PlayerOnline::ask(const OnlineMessage& question, VoteHandler handler) {
  // The handler is set before the question is published, so any vote posted for it finds this
  // handler.
  voteHandler = std::move(handler);
  if (onlineState) onlineState->publish(question);
  return runVotingStage();
}

// ---------------------------------------------------------------- the votes

bool PlayerOnline::voteDSIS(int question) {
  // True means answered, so the play goes on without asking.
  if (isStopRequested()) return true;
  // 5 - index: index 0 is mark 5, index 4 is mark 1.
  return ask(questionMessage(question, {{L"Please, vote on the impared video, keeping in mind the "
                                         L"reference one",
                                         kDsisLabels, OnlineQuestion::OneIndex}}),
             singleMark([](int index) { return 5 - index; }));
}

bool PlayerOnline::voteSCACJ(int question) {
  if (isStopRequested()) return true;
  // index - 3: index 0 is -3, index 3 is 0, index 6 is 3.
  return ask(questionMessage(question, {{L"Please, choose better image", kScacjLabels,
                                         OnlineQuestion::OneIndex}}),
             singleMark([](int index) { return index - 3; }));
}

bool PlayerOnline::voteSCACJbinary(int question) {
  if (isStopRequested()) return true;
  // index - 1: indices 0, 1 and 2 give -1, 0 and 1.
  return ask(questionMessage(question, {{L"Please, choose better image", kScacjBinaryLabels,
                                         OnlineQuestion::OneIndex}}),
             singleMark([](int index) { return index - 1; }));
}

char PlayerOnline::voteDSCQS(bool singleSequence, int question) {
  // Nothing is asked, and 0 is returned.
  if (singleSequence || isStopRequested()) return 0;
  const bool done = ask(questionMessage(question, {{L"Please, vote on both videos", kDscqsLabels,
                                                    OnlineQuestion::TwoIndices}}),
                        [this](int q, int subQuestion, const std::wstring& name,
                               const std::vector<int>& votes, const std::string&) {
                          auto* recorder = recorderOf<std::pair<int, int>>(play);
                          // Both indices must be present; votes[0] is the first video and votes[1]
                          // the second.
                          if (!recorder || subQuestion != 0 || votes.size() != 2) return;
                          // The recorder takes marks 0..100 with 100 best; the labels run from
                          // "Excellent".
                          const auto mark = [](int index) { return 100 - 25 * index; };
                          // Votes {1, 3} are recorded as {75, 25}.
                          recorder->setAnswer(q, name, {mark(votes[0]), mark(votes[1])});
                        });
  // 'A' when the voting stage ended with the operator's request to repeat.
  return done ? 0 : 'A';
}

// Arguments are ignored; nothing is asked.
int PlayerOnline::voteSAMVIQ(const std::vector<int>&, std::map<int, int>&, int, bool) { return 0; }

bool PlayerOnline::voteCustom(const std::vector<CustomQuestion>& questions, int question) {
  if (isStopRequested()) return true;
  std::vector<OnlineQuestion> asked;
  for (const CustomQuestion& q : questions) {
    OnlineQuestion item;
    item.text = q.text;
    for (const CustomQuestionVariant& variant : q.variants) item.vars.push_back(variant.text);
    // A question with no variants is asked as free text; one with variants as a single choice
    // whose index is the variant's position.
    item.type = q.variants.empty() ? OnlineQuestion::FreeText : OnlineQuestion::OneIndex;
    asked.push_back(std::move(item));
  }
  return ask(questionMessage(question, std::move(asked)),
             [this](int q, int subQuestion, const std::wstring& name, const std::vector<int>& votes,
                    const std::string& text) {
               auto* recorder = recorderOf<MT_CUSTOM::Answer>(play);
               if (!recorder) return;
               // A free-text answer carries no index and is recorded with choice -1 and its text;
               // a choice of variant 2 with empty text is recorded as {2, ""}.
               const int choice = votes.empty() ? -1 : votes[0];
               recorder->setAnswer(q, name, {subQuestion, CustomAnswer{choice, text}});
             });
}

void PlayerOnline::runPostedVote(const OnlineVote& vote) {
  // Counted even when the vote is dropped, so the wait in handleAcceptedVotes ends once every
  // accepted vote has arrived, whatever became of it.
  votesHandled->set(votesHandled->get() + 1);
  // Once the pass stops, its play may be gone and nothing recorded would be saved.
  if (voteHandler && !isStopRequested())
    voteHandler(vote.question, vote.subQuestion, vote.name, vote.votes, vote.text);
}

void PlayerOnline::takeLastAnswers() {
  if (!onlineState) return;
  // The test is ended first, so the accepted count stops growing before the wait below.
  onlineState->endTest();
  handleAcceptedVotes();
}

void PlayerOnline::handleAcceptedVotes() {
  if (!onlineState) return;
  // The accepted count is read once; with 7 accepted and 5 handled, the loop runs until two more
  // posted votes are handled or a stop is requested.
  const long long accepted = onlineState->acceptedVotes();
  connections::runEventLoopUntil((votesHandled >= connections::makeConstant(accepted)) ||
                                 stopRequested);
}

// ---------------------------------------------------------------- dialogs of the pass

char PlayerOnline::runBeforeVideoDialog(wxWindow* parent, const std::wstring& message,
                                        bool chooseSequence, bool pressSpace, bool pauseAllowed) {
  // Modal; the key the dialog recorded is returned to the play.
  DlgBeforeVideo dialog(parent, message, chooseSequence, pressSpace, pauseAllowed, true, play,
                        &interrupter);
  vixo::showModal(dialog);
  return dialog.key;
}

std::unique_ptr<wxDialog> PlayerOnline::makeSendArchiveDialog(wxWindow* parent,
                                                              const std::wstring& email,
                                                              const std::wstring& archivePath) {
  return std::make_unique<DlgSendArchive>(parent, email, archivePath);
}
