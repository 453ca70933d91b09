// Writes the settings dialog's resource script from its template, so that the resource linked
// into the Windows module and the template the dialog is built around cannot disagree.
// Run at build time: dialog_resource_script OUTPUT.rc
#include <windows.h>

#include <cstdio>
#include <string>

#include "dialog/settings_dialog_template.h"

namespace {

// The Windows build compiles the template's texts in the module's own ANSI code page.
constexpr UINT kTextCodePage = 932;

bool IsValidText(const char* text) {
  return MultiByteToWideChar(kTextCodePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0) > 0;
}

// A quoted script string. A CP932 trail byte may be a backslash, which the script reader takes
// for the start of an escape like any other, so it is doubled as a lone one is.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (IsDBCSLeadByteEx(kTextCodePage, static_cast<BYTE>(*p)) && p[1] != '\0')
      out += *p++;
    if (*p == '\\') {
      out += "\\\\";
    } else if (*p == '"') {
      out += "\"\"";
    } else {
      out += *p;
    }
  }
  return out + "\"";
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

std::string Numbers(std::initializer_list<long> values) {
  std::string out;
  for (long value : values) {
    if (!out.empty())
      out += ", ";
    out += std::to_string(value);
  }
  return out;
}

bool AllTextsValid(const DialogTemplate& dialog) {
  bool valid = IsValidText(dialog.caption) && IsValidText(dialog.fontFace);
  for (const DialogItemTemplate& item : dialog.items)
    valid = valid && (item.text == nullptr || IsValidText(item.text));
  return valid;
}

std::string Script(int resource, const DialogTemplate& dialog) {
  std::string rc =
      "// Made from the settings dialog's template at build time: change the template, not this.\n"
      "#pragma code_page(932)\n";
  rc += "LANGUAGE " + Hex(PRIMARYLANGID(dialog.language)) + ", " + Hex(SUBLANGID(dialog.language)) +
        "\n";
  rc += std::to_string(resource) + " DIALOGEX " +
        Numbers({dialog.x, dialog.y, dialog.cx, dialog.cy}) + "\n";
  rc += "STYLE " + Hex(dialog.style) + "\n";
  rc += "EXSTYLE " + Hex(dialog.exStyle) + "\n";
  rc += "CAPTION " + Quoted(dialog.caption) + "\n";
  rc += "FONT " + std::to_string(dialog.pointSize) + ", " + Quoted(dialog.fontFace) + ", " +
        Numbers({dialog.weight, dialog.italic}) + ", " + Hex(dialog.charset) + "\n";
  rc += "BEGIN\n";
  for (const DialogItemTemplate& item : dialog.items) {
    rc += "  CONTROL " + Quoted(item.text) + ", " + std::to_string(item.id) + ", " +
          Quoted(item.windowClass) + ", " + Hex(item.style) + ", " +
          Numbers({item.x, item.y, item.cx, item.cy}) + ", " + Hex(item.exStyle) + "\n";
  }
  rc += "END\n";
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dialog_resource_script OUTPUT.rc\n");
    return 2;
  }
  if (!AllTextsValid(rorovidu::SettingsDialogTemplate)) {
    std::fprintf(stderr, "dialog_resource_script: a template text is not valid CP932\n");
    return 1;
  }
  const std::string rc =
      Script(rorovidu::kSettingsDialogResource, rorovidu::SettingsDialogTemplate);
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "dialog_resource_script: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(rc.data(), 1, rc.size(), out) == rc.size();
  if (std::fclose(out) != 0 || !written) {
    std::remove(argv[1]);
    std::fprintf(stderr, "dialog_resource_script: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
