// Any bytes as a settings file: reading must end cleanly, and whatever it accepted must write
// out as a file that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/ini.h"

namespace {

// The one thing a read can hold that no write can carry: a double quote inside a name,
// from a field that did not begin with one.
bool HasQuotedName(const tess::Database& db) {
  for (int i = 0; i <= db.patterns.InxFns; ++i) {
    if (db.patterns.StrNameFn[i].find('"') != std::string::npos) return true;
  }
  for (int i = 0; i <= db.palettes.InxSpectrs; ++i) {
    if (db.palettes.StrNameSps[i].find('"') != std::string::npos) return true;
  }
  return false;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tess::Database db;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<tess::Problem> read = tess::ReadINIText(bytes, db, "fuzz.ini");
  if (read && read->text.empty()) Fail("a refusal without a text", "");
  if (read && read->kind != tess::Problem::Kind::Invalid)
    Fail("a result whose kind of failure does not fit", read->text);
  if (!read && (db.patterns.InxFns < 0 || db.palettes.InxSpectrs < 0))
    Fail("a file with an empty table was accepted", "");
  if (read || HasQuotedName(db)) return 0;

  const tess::DateTime date{2024, 3, 5, 12, 0};
  const std::string written = tess::FormatINIFile(db, date);
  tess::Database again;
  if (const auto reread = tess::ReadINIText(written, again, "fuzz.ini"))
    Fail("a written file does not read back", reread->text);
  if (tess::FormatINIFile(again, date) != written)
    Fail("a written file reads back changed", written);
  return 0;
}
