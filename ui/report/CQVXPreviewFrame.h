// The print preview window: the framework's preview frame and control bar,
// with the one-page/two-page toggle added, whose choice the application
// keeps as "Settings"/"PreviewPages".
#pragma once

#include <wx/prntbase.h>

class CQVXPrintPreview;
class wxButton;

class CQVXPreviewFrame : public wxPreviewFrame {
public:
    CQVXPreviewFrame(CQVXPrintPreview* preview, wxWindow* parent);

    void CreateControlBar() override;

    // The toggle: two pages and back; enabled while two pages show or the
    // document has more than one.
    void TogglePages();
    bool CanTogglePages() const;
    wxButton* GetPagesButton() const { return m_pPagesButton; }

private:
    void UpdatePagesLabel();

    CQVXPrintPreview* m_pPreview;
    wxButton* m_pPagesButton = nullptr;
};
