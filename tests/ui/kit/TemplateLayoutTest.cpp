// Every dialog template built at several desktop font sizes: no control
// leaves its window or clips its text, none runs into a neighbour that the
// template keeps it apart from, and none crosses the lines of a group box
// around it.
#include "tests/ui/UiTestSupport.h"

#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include <gtk/gtk.h>

#include <string>

namespace {

// The rectangle stays in the template's own units, so it is only compared with other template
// rectangles, never with the pixel rectangles that GetRect returns.
wxRect TemplateRect(const ControlTemplate& line)
{
    return wxRect(line.x, line.y, line.cx, line.cy);
}

// A line without text prints as empty quotes, since a null pointer must not be appended to a
// std::string.
std::string Describe(const ControlTemplate& line)
{
    return "control " + std::to_string(line.id) + " \"" + (line.text ? line.text : "") + "\" at " +
           std::to_string(line.x) + "," + std::to_string(line.y);
}

std::string Describe(const wxRect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// The area inside a group box's lines, below its label.
wxRect InsideLines(wxStaticBox* box)
{
    // The top border leaves room for the label, while the other sides lose one pixel each. With a
    // top border of 18, a box at 10,10 of 100x50 gives 11,28 of 98x31.
    int top = 0, other = 0;
    box->GetBordersForSizer(&top, &other);
    const wxRect rect = box->GetRect();
    return wxRect(rect.x + 1, rect.y + top, rect.width - 2, rect.height - top - 1);
}

// Builds one template at the desktop font already in force. The caller must set that font first,
// as points only goes into the failure messages.
void CheckLayout(const DialogTemplate& dialog, int points)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout");
    auto* form = new wxPanel(frame);
    BuildTemplateControls(form, dialog);
    const wxSize client = TemplateClientSize(dialog);
    form->SetSize(client);
    frame->SetClientSize(client);

    // The built controls in template order (group boxes are made first).
    std::vector<wxWindow*> built;
    // Keeps built[k] the control of dialog.controls[k], because the checks below use one index for
    // both lists.
    for (size_t k = 0; k < dialog.controls.size(); ++k) {
        const ControlTemplate& line = dialog.controls[k];
        // An up-down after an edit is part of that edit's spin field.
        if (line.kind == ControlKind::UpDown && k > 0 &&
            dialog.controls[k - 1].kind == ControlKind::Edit) {
            // The spin field is entered a second time to keep the indexes aligned. The pair loop
            // later skips the two entries because they hold the same pointer.
            built.push_back(built.back());
            continue;
        }
        wxWindow* control = nullptr;
        // Takes the first child not yet claimed that fits the line. A negative id fits a child
        // with any id, so several such lines claim their children in creation order. Group boxes
        // must match by label as well.
        for (wxWindow* child : form->GetChildren())
            if (std::find(built.begin(), built.end(), child) == built.end() &&
                (line.kind == ControlKind::GroupBox) == (dynamic_cast<wxStaticBox*>(child) != nullptr) &&
                (line.id < 0 || child->GetId() == WindowIdOf(line.id)) &&
                (line.kind != ControlKind::GroupBox || child->GetLabel() == wxString::FromUTF8(line.text))) {
                control = child;
                break;
            }
        ASSERT_NE(control, nullptr) << Describe(line);
        built.push_back(control);
    }

    const std::string where = "template " + std::to_string(dialog.id) + " at " + std::to_string(points) + " pt: ";
    // Hidden controls and tab areas take part in no check, neither as the control examined nor as
    // its neighbour.
    const auto shown = [&](size_t k) {
        return !(dialog.controls[k].style & CS_HIDDEN) && dialog.controls[k].kind != ControlKind::TabArea;
    };
    for (size_t a = 0; a < built.size(); ++a) {
        if (!shown(a))
            continue;
        // Child positions are relative to the form, so they compare directly with a client
        // rectangle that starts at 0,0.
        const wxRect rect = built[a]->GetRect();
        EXPECT_TRUE(wxRect(client).Contains(rect))
            << where << Describe(dialog.controls[a]) << " leaves the window: " << Describe(rect);
        // A text GTK would draw wider or taller than its control is clipped.
        const ControlKind kind = dialog.controls[a].kind;
        if (kind == ControlKind::Label || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton ||
            kind == ControlKind::PushButton || kind == ControlKind::DefPushButton) {
            // The first result is GTK's minimum size for the widget. The natural size is not asked
            // for.
            GtkRequisition best{};
            gtk_widget_get_preferred_size(built[a]->GetHandle(), &best, nullptr);
            EXPECT_TRUE(rect.width >= best.width && rect.height >= best.height)
                << where << Describe(dialog.controls[a]) << " clips its text: " << Describe(rect) << " for "
                << best.width << "x" << best.height;
            // Its focus ring, drawn round the whole control, ends with the text.
            if (kind == ControlKind::CheckBox || kind == ControlKind::RadioButton) {
                // Together with the check above, this leaves one width that passes: a check box
                // needing 84 pixels must be exactly 84 wide.
                EXPECT_LE(rect.width, best.width) << where << Describe(dialog.controls[a]) << " is wider than its text";
            }
        }
        for (size_t b = 0; b < built.size(); ++b) {
            if (b == a || !shown(b) || built[b] == built[a])
                continue;
            const wxRect planA = TemplateRect(dialog.controls[a]);
            const wxRect planB = TemplateRect(dialog.controls[b]);
            const wxRect other = built[b]->GetRect();
            // Controls that overlap in the template, such as a group box and its contents, are
            // exempt. Touching edges do not count as overlap: x 10 with width 20 ends at pixel 29,
            // clear of a neighbour at 30. Asking for a < b reports each pair once.
            if (!planA.Intersects(planB) && a < b) {
                EXPECT_FALSE(rect.Intersects(other)) << where << Describe(dialog.controls[a]) << " ("
                                                     << Describe(rect) << ") runs into " << Describe(dialog.controls[b])
                                                     << " (" << Describe(other) << ")";
            }
            auto* box = dynamic_cast<wxStaticBox*>(built[a]);
            // This check runs for both orders of a pair, since the box may come before or after
            // its contents in the template. The second Contains leaves out a control with exactly
            // the box's rectangle.
            if (box && planA.Contains(planB) && !planB.Contains(planA)) {
                EXPECT_TRUE(InsideLines(box).Contains(other))
                    << where << Describe(dialog.controls[b]) << " (" << Describe(other)
                    << ") crosses the lines of group box " << Describe(dialog.controls[a]) << " ("
                    << Describe(InsideLines(box)) << " inside)";
            }
        }
    }
    frame->Destroy();
}

TEST(TemplateLayout, EveryTemplateFitsAtEveryDesktopFontSize)
{
    // Carries the units of the previous size into the next pass, so the sizes below must stay in
    // ascending order.
    DialogUnits previous;
    for (int points : {9, 10, 11, 13}) {
        DesktopFontSize font(points);
        // Stops the test if the desktop font did not take the size, as the layouts would then be
        // measured at another one.
        ASSERT_EQ(DesktopFont().GetPointSize(), points);
        const DialogUnits units = MeasureDialogUnits(DesktopFont());
        // The form grows with the font.
        EXPECT_GT(units.baseY, previous.baseY) << points;
        previous = units;
        for (const DialogTemplate& dialog : DialogTemplates())
            CheckLayout(dialog, points);
    }
}

// The company picture grows with the dialog it covers; lamps and icons
// keep their pixel size.
TEST(TemplateLayout, CompanyPictureCoversItsDialogAtEveryDesktopFontSize)
{
    for (int points : {9, 13}) {
        DesktopFontSize font(points);
        // The first template holds the picture that must scale, the second the lamps that must
        // not.
        for (int id : {IDD_TARNWELL, IDD_QVXCONFIGURATION_FORM}) {
            const DialogTemplate* dialog = FindDialogTemplate(id);
            ASSERT_NE(dialog, nullptr);
            auto* frame = new wxFrame(nullptr, wxID_ANY, "pictures");
            auto* form = new wxPanel(frame);
            BuildTemplateControls(form, *dialog);
            const wxSize client = TemplateClientSize(*dialog);
            for (wxWindow* child : form->GetChildren()) {
                auto* picture = dynamic_cast<wxStaticBitmap*>(child);
                if (!picture)
                    continue;
                // Measures the bitmap itself, not the control, whose size could differ from the
                // picture it shows.
                const wxSize size = picture->GetBitmap().GetSize();
                if (id == IDD_TARNWELL) {
                    // Two pixels of difference are allowed each way: for a client width of 400,
                    // 398 to 402 pass.
                    EXPECT_NEAR(size.x, client.x, 2) << points;
                    EXPECT_NEAR(size.y, client.y, 2) << points;
                } else {
                    EXPECT_EQ(size, wxSize(16, 16)) << points << " lamp " << child->GetId();
                }
            }
            frame->Destroy();
        }
    }
}

}  // namespace
