// The page host of the main form: the property sheet with the HART, Alarms
// and MODBUS pages over the form's placeholder, and the one path between
// the pages and the record (PagesToRecord, RecordToPages, CheckRecord). It
// touches the sheet, its pages, the record and, through the status panel,
// the tag box; it reads the engine's channel values and idle state and
// starts nothing.
#pragma once

#include "config/CQVXConfigurationDoc.h"
#include "ui/kit/CPropertyPage.h"
#include "ui/kit/CPropertySheet.h"

class COperationEngine;
class CPageAlarms;
class CPageHart;
class CPageModbus;
class CStatusPanel;
class wxWindow;

class CConfigurationPages : public CPageHost {
public:
    CConfigurationPages(CStatusPanel& panel, const COperationEngine& engine) : m_panel(panel), m_engine(engine) {}

    // The sheet and its pages on form, hidden until Place and Show; the
    // pages show doc's record.
    void Create(wxWindow* form, CQVXConfigurationDoc* doc);
    // Lays the sheet over its placeholder, with the form's extra room.
    void Place();
    void Show();
    // The form went with its frame: nothing may point into it any more.
    void Forget();

    // What the pages ask their host.
    bool IsIdle() const override;
    void PlayWarningSound() override;
    // A PLV page made when first shown gets its channel texts.
    void PageCreated(CPropertyPage* page) override;

    // The showing page and the tag box into the record, then CheckRecord;
    // false when a page's check or conversion refused what is typed.
    bool PagesToRecord();
    // The record into the pages' members, then the panel and the showing page.
    void RecordToPages();
    // The record's range check, with its warnings, on the pages too.
    void CheckRecord();
    // Whether the pages show something other than the record held when it
    // was last opened, saved, uploaded or downloaded; moves nothing.
    bool PagesDiffer();
    // The record as the pages show it (a text that does not convert keeps
    // the record's value); the record itself is left as it was.
    CQVXConfigurationRecord PagesAsShown();
    // The PLV page selected on the HART page: 1, 2, or 0 for neither.
    int SelectedPLVPage() const;

    // The sheet is a window of the form and owns its pages; these point
    // into it while the form exists.
    CPropertySheet* m_sheet = nullptr;
    CPageHart* m_pageHart = nullptr;
    CPageAlarms* m_pageAlarms = nullptr;
    CPageModbus* m_pageModbus = nullptr;

private:
    // The pages' texts into their members without boxes, then into the
    // record; false when a text did not convert.
    bool TakePagesQuietly();
    // The pages' and the tag box's members into the record, unchecked.
    void PageMembersToRecord();
    // Channel field k of a PLV page gets the engine's text for channel k,
    // or nothing while the engine holds no complete set of the module's values.
    void FillChannels(CPropertyPage* page, int plv, bool valid) const;
    // The showing page's enable rules, then its controls from its members.
    void RefreshShowingPage();

    CStatusPanel& m_panel;
    const COperationEngine& m_engine;
    wxWindow* m_pForm = nullptr;
    CQVXConfigurationDoc* m_pDoc = nullptr;
};
