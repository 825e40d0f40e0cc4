/*
 * Shows the passes of a results monitor in two lists. The result table has one row for each
 * (expert, id) group of single answers, summary rows kept at the top, and one row for each file of
 * a pair answer; each file gets its own column. The pass list has one row for each pass header.
 * The monitor's callback reads new result files into pending_ under pendingMutex_ and posts
 * updateResultTable and updatePassList; the posted call takes all of pending_ and fills the table.
 * A new file column rebuilds every row. Pair rows are stored relative to the summary rows, because
 * summary rows are inserted above them later.
 */
#include "results/dlg_results.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "avifile/avi_system.h"
#include "common/dialog_place.h"
#include "common/prompt.h"
#include "results/archive_import.h"
#include "results/result_texts.h"

namespace {

// The warning is shown while the set of distinct expert names holds fewer than this many.
constexpr int kWarnBelowExperts = 15;
// The widest a column grows by itself, in pixels at the standard resolution: a name longer than
// that (an observer's name is any length) would push the other columns out of the dialog.
constexpr int kWidestColumn = 160;
// The room a cell's text leaves to the cell's edges.
constexpr int kCellPadding = 12;
const char kWarningText[] = "ITU-R BT.500 recommends at least 15 experts to pass test";
// The text in the second column of every pair row.
const char kPairRowLabel[] = "[Pair results]";

wxString fromNarrow(const std::string& text) { return wxString::FromUTF8(text); }

// A text that is not valid Unicode becomes an empty cell.
std::string toNarrow(const wxString& text) { return toUtf8(text.ToStdWstring()); }

// A row of the result table as the list control takes it.
wxVector<wxVariant> rowValues(const std::vector<wxString>& cells) {
  wxVector<wxVariant> values;
  for (const wxString& cell : cells) values.push_back(wxVariant(cell));
  return values;
}

}  // namespace

// firstFileColumn_ is the stub's column count, taken before any file column exists; the later
// column arithmetic depends on that.
DlgResults::DlgResults(wxWindow* parent, ResultsMonitor& monitor, const wxIcon& inProgressIcon)
    : DlgResultsStub(parent, wxID_ANY, "Test results", wxDefaultPosition, wxSize(546, 358)),
      monitor_(&monitor),
      firstFileColumn_(static_cast<int>(resultList->GetColumnCount())),
      inProgressIcon_(inProgressIcon),
      finishedIcon_(wxArtProvider::GetIcon(wxART_TICK_MARK, wxART_MENU)) {
  // The first fill runs here, before any subscription, so a dialog that is never shown still has
  // its table.
  loadNewResults();
  updateResultTable();
  updatePassList();
  // The subscription is made only when the dialog is initialised, so exportResultsCsv, which never
  // shows it, never subscribes.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    onInitDialog();
    event.Skip();
  });
  okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (IsModal()) EndModal(0);
  });
  exportCsvButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { exportCsv(); });
  // Esc closes the dialog as "OK" does.
  SetEscapeId(okButton->GetId());
  vixo::growToFitControls(this);
}

DlgResults::~DlgResults() {
  // First of all: once this returns, the monitor calls nothing of this dialog.
  if (subscription_) monitor_->unsubscribe(*subscription_);
}

void DlgResults::onInitDialog() {
  // A second init does not subscribe twice.
  if (subscription_) return;
  // Files are read in the callback; only the changes to the controls are posted.
  subscription_ = monitor_->subscribe([this, post = eventGetter_.helper()] {
    loadNewResults();
    EventGetterSetterHelper::post(post, [this] {
      updateResultTable();
      updatePassList();
    });
  });
}

void DlgResults::loadNewResults() {
  for (const PassHeader& header : monitor_->passes()) {
    // Unfinished passes and ids already read are skipped.
    if (!header.finished || loaded_.count(header.id)) continue;
    const TestResults results = readResultFile(monitor_->taskPath(), header.id);
    // Nothing is remembered of a pass without answers: its file is read again next time.
    if (results.singles.empty() && results.pairs.empty()) continue;
    LoadedPass pass;
    pass.passId = header.id;
    pass.startTime = startTimeText(header.start);
    for (const auto& [key, value] : results.singles)
      pass.singleResults[{key.expert, key.id}].emplace_back(key.file, value);
    for (const auto& [key, value] : results.pairs) {
      pass.pairResults.emplace_back(key.file1, key.file2, static_cast<double>(value));
      // Experts of pair answers count toward the warning too.
      pass.pairExperts.insert(key.expert);
    }
    {
      // pending_ is shared with the posted update, which takes it under the same mutex.
      std::lock_guard lock(pendingMutex_);
      pending_.push_back(std::move(pass));
    }
    // Marked only after the pass is queued, so the next callback does not read the file again.
    loaded_.insert(header.id);
  }
}

void DlgResults::updateResultTable() {
  // The swap takes every pending pass in one step under the lock; the table is then filled without
  // holding it.
  std::list<LoadedPass> passes;
  {
    std::lock_guard lock(pendingMutex_);
    passes.swap(pending_);
  }
  bool fitDue = false;
  for (const LoadedPass& pass : passes) {
    for (const auto& [group, answers] : pass.singleResults) {
      std::vector<wxString> cells(resultList->GetColumnCount());
      cells[0] = fromNarrow(pass.startTime);
      cells[1] = group.first;
      cells[2] = group.second;
      for (const auto& [file, value] : answers) {
        // A new file adds a column, so cells is resized right after it.
        const int column = fileColumn(file);
        cells.resize(resultList->GetColumnCount());
        cells[static_cast<size_t>(column)] = fromNarrow(fixedText(value));
        // Accumulators take the file's index among the file columns; with firstFileColumn_ 3,
        // column 5 is index 2.
        for (AverageCalculator* accumulator : accumulators_)
          accumulator->add(column - firstFileColumn_, value);
      }
      limitNameColumns(cells);
      resultList->AppendItem(rowValues(cells));
      // experts_ is a set, so an expert in many passes counts once.
      experts_.insert(group.first);
    }
    if (!pass.pairResults.empty()) fitDue = true;
    // Each pair puts the Bradley-Terry total in file1's column on file2's row and in file2's
    // column on file1's row.
    for (const auto& [file1, file2, value] : pass.pairResults) {
      const int column1 = fileColumn(file1);
      const int column2 = fileColumn(file2);
      const int row1 = pairRow(file1);
      const int row2 = pairRow(file2);
      const PairComparison comparison = comparisonOfPairAnswer(
          column1 - firstFileColumn_, column2 - firstFileColumn_, static_cast<float>(value));
      const double total =
          bradleyTerry_.addComparison(comparison.winner, comparison.loser, comparison.weight);
      setCell(row2, column1, fixedText(total));
      setCell(row1, column2, fixedText(total));
    }
    experts_.insert(pass.pairExperts.begin(), pass.pairExperts.end());
  }
  // The model is fitted only when pair answers came in.
  if (fitDue) bradleyTerry_.fit();

  const int columns = static_cast<int>(resultList->GetColumnCount());
  for (size_t i = 0; i < statistics_.size(); ++i) {
    // A statistic without a valid value gets no summary row yet.
    if (!statistics_[i]->valid()) continue;
    const int row = summaryRow(i);
    for (int column = firstFileColumn_; column < columns; ++column) {
      const auto value = static_cast<float>(statistics_[i]->value(column - firstFileColumn_));
      // A NaN value leaves the cell empty.
      setCell(row, column, std::isnan(value) ? std::string() : fixedText(value));
    }
  }
  showWarning(experts_.size() < kWarnBelowExperts, kWarningText);
}

void DlgResults::updatePassList() {
  // Every header is written again on each update; a new id first gets a row of three empty texts
  // and an empty icon text.
  for (const PassHeader& header : monitor_->passes()) {
    auto found = passRows_.find(header.id);
    if (found == passRows_.end()) {
      wxVector<wxVariant> empty(3, wxVariant(wxString()));
      wxVariant passed;
      passed << wxDataViewIconText();
      empty.push_back(passed);
      passList->AppendItem(empty);
      // Rows of the pass list are only appended, so the index of the last row stays the pass's
      // row.
      found = passRows_.emplace(header.id, passList->GetItemCount() - 1).first;
    }
    const int row = found->second;
    limitWidth(passList, 0, header.computer);
    limitWidth(passList, 1, header.expert);
    passList->SetTextValue(header.computer, row, 0);
    passList->SetTextValue(header.expert, row, 1);
    passList->SetTextValue(fromNarrow(startTimeText(header.start)), row, 2);
    wxVariant passed;
    if (header.finished)
      passed << wxDataViewIconText("finished", finishedIcon_);
    else
      passed << wxDataViewIconText(progressText(header.progress), inProgressIcon_);
    passList->SetValue(passed, row, 3);
  }
}

int DlgResults::fileColumn(const std::wstring& file) {
  // Each file gets its column once and keeps it.
  const auto found = columns_.find(file);
  if (found != columns_.end()) return found->second;
  const int column = addFileColumn(file);
  columns_.emplace(file, column);
  return column;
}

int DlgResults::addFileColumn(const std::wstring& file) {
  const unsigned columns = resultList->GetColumnCount();
  // Every row gets one more (empty) cell: the rows are taken out while the column is added, so
  // that the list never holds a row without a cell for each of its columns, and then put back
  // in their places.
  std::vector<wxVector<wxVariant>> rows(static_cast<size_t>(resultList->GetItemCount()));
  for (size_t row = 0; row < rows.size(); ++row) {
    for (unsigned column = 0; column < columns; ++column) {
      wxVariant value;
      resultList->GetValue(value, static_cast<unsigned>(row), column);
      rows[row].push_back(value);
    }
    rows[row].push_back(wxVariant(wxString()));
  }
  resultList->DeleteAllItems();
  // The new column goes at the end, so its index is the old count; three name columns and two
  // files give index 5.
  resultList->AppendTextColumn(file, wxDATAVIEW_CELL_INERT, -1, wxALIGN_LEFT,
                               wxDATAVIEW_COL_RESIZABLE);
  limitWidth(resultList, columns, file);
  for (const wxVector<wxVariant>& row : rows) resultList->AppendItem(row);
  return static_cast<int>(columns);
}

int DlgResults::pairRow(const std::wstring& file) {
  auto found = pairRows_.find(file);
  if (found == pairRows_.end()) {
    std::vector<wxString> cells(resultList->GetColumnCount());
    cells[1] = kPairRowLabel;
    cells[2] = file;
    limitNameColumns(cells);
    resultList->AppendItem(rowValues(cells));
    // Counted below the summary rows, which may still grow above it.
    const int row = static_cast<int>(resultList->GetItemCount()) - summaryRowCount_ - 1;
    found = pairRows_.emplace(file, row).first;
  }
  return summaryRowCount_ + found->second;
}

int DlgResults::summaryRow(size_t statistic) {
  // A negative entry means the statistic has no row yet; its row is inserted just below the
  // summary rows already there, which moves every other row down by one.
  if (summaryRows_[statistic] < 0) {
    std::vector<wxString> cells(resultList->GetColumnCount());
    const AverageDisplayer::Header& header = statistics_[statistic]->header();
    cells[1] = header.first;
    cells[2] = header.second;
    limitNameColumns(cells);
    resultList->InsertItem(static_cast<unsigned>(summaryRowCount_), rowValues(cells));
    summaryRows_[statistic] = summaryRowCount_++;
  }
  return summaryRows_[statistic];
}

void DlgResults::setCell(int row, int column, const std::string& text) {
  resultList->SetTextValue(fromNarrow(text), static_cast<unsigned>(row),
                           static_cast<unsigned>(column));
}

void DlgResults::limitNameColumns(const std::vector<wxString>& cells) {
  // The file columns hold numbers; their titles are noted when they are added.
  const size_t names = std::min(cells.size(), static_cast<size_t>(firstFileColumn_));
  for (size_t column = 0; column < names; ++column)
    limitWidth(resultList, static_cast<unsigned>(column), cells[column]);
}

void DlgResults::limitWidth(wxDataViewListCtrl* list, unsigned column, const wxString& text) {
  // A column is limited at most once; after that its text is not measured again.
  if (limitedColumns_.count({list, column})) return;
  const int widest = list->FromDIP(kWidestColumn);
  // A 150-pixel text plus 12 of padding gives 162, above 160, so the column is ellipsized and set
  // to 160 (scaled for the display's DPI).
  if (list->GetTextExtent(text).x + list->FromDIP(kCellPadding) <= widest) return;
  wxDataViewColumn* shown = list->GetColumn(column);
  shown->GetRenderer()->EnableEllipsize(wxELLIPSIZE_END);
  shown->SetWidth(widest);
  limitedColumns_.insert({list, column});
}

void DlgResults::showWarning(bool show, const wxString& text) {
  // The bitmap is set only when the warning is shown; hiding it keeps the old one.
  if (show) warningPicture->SetBitmap(wxArtProvider::GetBitmap(wxART_WARNING, wxART_MENU));
  warningPicture->Show(show);
  warningLabel->Show(show);
  warningLabel->SetLabel(text);
  // The size the toolkit draws the text at, which may be a little more than its extent.
  warningLabel->SetInitialSize(warningLabel->GetBestSize());
  Layout();
}

bool DlgResults::exportCsv() {
  vixo::FilePrompt chooser;
  chooser.parent = this;
  chooser.message = "Save CSV";
  chooser.wildcard = "CSV files (*.csv)|*.csv";
  chooser.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  const std::vector<wxString> chosen = vixo::showFilePrompt(chooser);
  // A cancelled chooser counts as success.
  if (chosen.empty()) return true;
  std::ostringstream csv;
  writeCsv(csv);
  // The whole file or none: a failed write leaves the chosen name as it was.
  if (writeFileReplacing(chosen.front().ToStdWstring(), csv.str())) return true;
  vixo::Prompt box;
  box.caption = "Saving problem";
  box.text = "Error while saving results. Choose another file.";
  box.style = wxOK | wxICON_ERROR;
  vixo::showPrompt(box);
  return false;
}

void DlgResults::writeCsv(std::ostream& out) const {
  const unsigned columns = resultList->GetColumnCount();
  for (unsigned column = 0; column < columns; ++column) {
    if (column > 0) out << ',';
    // The first line holds the column titles; each row follows on its own line, with every cell
    // passed through csvQuote, and the file ends with a newline.
    out << csvQuote(toNarrow(resultList->GetColumn(column)->GetTitle()));
  }
  for (int row = 0; row < resultList->GetItemCount(); ++row) {
    out << '\n';
    for (unsigned column = 0; column < columns; ++column) {
      if (column > 0) out << ',';
      out << csvQuote(toNarrow(resultList->GetTextValue(static_cast<unsigned>(row), column)));
    }
  }
  out << '\n';
}

void showResults(wxWindow* parent, ResultsMonitor& monitor, const wxIcon& inProgressIcon) {
  // Modal; the dialog subscribes when initialised and unsubscribes when destroyed.
  DlgResults dialog(parent, monitor, inProgressIcon);
  vixo::showModal(dialog);
}

bool exportResultsCsv(wxWindow* parent, ResultsMonitor& monitor, const wxIcon& inProgressIcon) {
  // The table exported is the one filled at construction; the dialog is never shown.
  DlgResults dialog(parent, monitor, inProgressIcon);
  return dialog.exportCsv();
}
