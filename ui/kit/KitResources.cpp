/*
 * Keeps one copy of the program's resources for the whole process and fills the placeholders in
 * its texts.
 */
#include "ui/kit/KitResources.h"

#include <utility>

namespace {

KitResources& Slot()
{
    static KitResources resources;
    return resources;
}

}  // namespace

void SetKitResources(KitResources resources)
{
    Slot() = std::move(resources);
}

const KitResources& Kit()
{
    return Slot();
}

const DialogTemplate* FindKitTemplate(int id)
{
    // Calling an empty std::function would throw, so null is returned until a lookup is set.
    return Slot().dialogTemplate ? Slot().dialogTemplate(id) : nullptr;
}

wxString FormatKitText(const wxString& pattern, const wxString& arg1, const wxString& arg2)
{
    wxString text = pattern;
    text.Replace("%1", arg1);
    text.Replace("%2", arg2);
    return text;
}
