/*
 * Holds the file-selection dialogs and the plain message box, both shown through whatever
 * GetUserInterface() returns. TOpenDialog::Execute parses the filter text, packs the properties
 * into a request, and writes the answer back only if the request is accepted. TSaveDialog adds
 * nothing but its own class information here.
 */
#include <vcl/Dialogs.h>
#include <vcl/Forms.h>
#include <vcl/SysUtils.h>

// Splits at each bar and pairs the parts as text and pattern: "Text|*.txt|All|*.*" gives four
// parts and two filters. An empty filter gives one empty part, which is dropped, so the result is
// an empty list.
std::vector<TFileFilter> ParseFileFilter(const AnsiString& filter)
{
    std::vector<AnsiString> parts;
    for (std::size_t start = 0;;) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
        if (bar == AnsiString::npos)
            break;
        start = bar + 1;
    }
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();  // nothing, or a final "|"
    if (parts.size() % 2 != 0)
        throw EInvalidOperation("The file filter \"" + filter + "\" has a text (\"" + parts.back() +
                                "\") without a pattern");
    std::vector<TFileFilter> filters;
    for (std::size_t i = 0; i < parts.size(); i += 2)
        filters.push_back({parts[i], parts[i + 1]});
    return filters;
}

const TClassInfo& TOpenDialog::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TOpenDialog, TComponent>("TOpenDialog")
                                       .Property("Filter", &TOpenDialog::SetFilter)
                                       .Property("FilterIndex", &TOpenDialog::SetFilterIndex)
                                       .Property("InitialDir", &TOpenDialog::SetInitialDir)
                                       .Property("Title", &TOpenDialog::SetTitle)
                                       .Property("FileName", &TOpenDialog::SetFileName)
                                       .Property("DefaultExt", &TOpenDialog::SetDefaultExt);
    return info;
}
VCL_REGISTER_CLASS(TOpenDialog);

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TOpenDialog::Execute()
{
    // The extension may be given as ".txt" or "txt"; the dot goes here because it is put back when
    // the extension is appended.
    const AnsiString defaultExt = !FDefaultExt.empty() && FDefaultExt.front() == '.' ? FDefaultExt.substr(1) : FDefaultExt;
    TFileDialogRequest request{Kind(), FTitle, ParseFileFilter(FFilter), FFilterIndex, FInitialDir, FFileName, defaultExt};
    // A false result leaves FFileName and FFilterIndex as they were.
    if (!GetUserInterface().ExecuteFileDialog(request))
        return false;
    AnsiString chosen = request.FileName;
    // Only a name without an extension gets the default one: with "txt", "notes" becomes
    // "notes.txt" while "notes.md" stays.
    if (!defaultExt.empty() && !chosen.empty() && ExtractFileExt(chosen).empty())
        chosen += "." + defaultExt;
    FFileName = chosen;
    FFilterIndex = request.FilterIndex;
    return true;
}

const TClassInfo& TSaveDialog::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TSaveDialog, TOpenDialog>("TSaveDialog");
    return info;
}
VCL_REGISTER_CLASS(TSaveDialog);

void ShowMessage(const AnsiString& text)
{
    GetUserInterface().ShowMessageBox({TMessageKind::Information, Application->GetTitle(), text});
}
