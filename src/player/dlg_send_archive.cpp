#include "player/dlg_send_archive.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>

#include "avifile/avi_desktop.h"
#include "common/dialog_place.h"
#include "common/name_label.h"

namespace {

constexpr int kWidestAddress = 420;  // pixels

}  // namespace

DlgSendArchive::DlgSendArchive(wxWindow* parent, const std::wstring& email,
                               const std::wstring& archivePath)
    : DlgSendArchiveStub(parent, wxID_ANY, "Please, send results") {
  // However long the address and the path, the dialog fits a small screen: a long address is
  // shortened (whole in its tooltip and its link) and the path's field shows its end, the
  // archive's name, with the whole path in the tooltip.
  vixo::setNameLabel(addressLink, email, kWidestAddress);
  addressLink->SetURL(L"mailto:" + email);
  archivePathText->SetValue(archivePath);
  archivePathText->SetInsertionPointEnd();
  archivePathText->SetToolTip(archivePath);
  // The results of the clipboard and the file manager are not reported: nothing to do about them.
  copyAddressButton->Bind(wxEVT_BUTTON,
                          [email](wxCommandEvent&) { (void)setClipboardText(email); });
  copyPathButton->Bind(wxEVT_BUTTON,
                       [archivePath](wxCommandEvent&) { (void)setClipboardText(archivePath); });
  openInExplorerButton->Bind(wxEVT_BUTTON,
                             [archivePath](wxCommandEvent&) { showInExplorer(archivePath); });
  okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(0); });
  // Enter presses the default button, "Open in explorer", as the dialog opens.
  vixo::focusWhenShown(this, [this] { return openInExplorerButton; });
  Layout();
  Fit();
}
