// A save killed at any moment: the settings file is always the old content or the new one,
// whole, and what the killed save left behind does not outlive the next save; with composed
// patterns, start-up reads the settings file and its formulas file of one save, never the
// new one of one beside the old one of the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "store/editing.h"
#include "store/formulas_file.h"
#include "store/ini.h"
#include "tests/store/helpers.h"
#include "tests/support/fake_services.h"

namespace tess {
namespace {

using storetest::FilesIn;
using storetest::kSampleDate;
using storetest::ReadBytes;
using storetest::TempDir;

// Both tables full, every name as long as a name may be; the two variants differ in every
// record, so that a file mixed from both cannot pass for either.
Database FullDatabase(int variant) {
  Database db;
  db.settings = {static_cast<int16_t>(variant), 7, kTrue, kFalse, kTrue};
  db.patterns.InxFns = db.palettes.InxSpectrs = kTableSlots - 1;
  const std::string stem = variant == 0 ? "Узор с длинным именем, вариант первый, номер "
                                        : "Pattern with a long name, the second kind, No ";
  for (int i = 0; i < kTableSlots; ++i) {
    std::string name = stem + std::to_string(i) + " ";
    while (name.size() < 140) name += variant == 0 ? "ж" : "z";
    // Cut to 64 characters, whole letters only.
    std::string cut;
    size_t characters = 0;
    for (size_t k = 0; k < name.size() && characters < kMaxNameLength; ++characters) {
      const size_t length = (static_cast<unsigned char>(name[k]) >= 0xC0) ? 2 : 1;
      cut += name.substr(k, length);
      k += length;
    }
    db.patterns.StrNameFn[i] = db.palettes.StrNameSps[i] = cut;
    db.patterns.Spectr[i] = static_cast<int16_t>((i + variant) % kTableSlots);
    db.patterns.M[i] = 1.5f + static_cast<float>(i) / 8 + static_cast<float>(variant);
    db.patterns.Mz[i] = 16.25f - static_cast<float>(variant);
    db.patterns.Up[i] = static_cast<int16_t>(variant == 0 ? i : -i - 1);
    for (int k = 0; k < kStoredColours; ++k) {
      db.palettes.Pal[i][k] = (static_cast<Colour>(i) * 104729u + static_cast<Colour>(k) * 7919u +
                               static_cast<Colour>(variant) * 5003u) %
                              0x1000000u;
    }
  }
  return db;
}

TEST(SaveDrill, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
  const Database first = FullDatabase(0), second = FullDatabase(1);
  // Names as long as they may be.
  ASSERT_EQ(NameFault(first.patterns.StrNameFn[150]), "");
  ASSERT_EQ(NameFault(first.patterns.StrNameFn[150] + "ж"), "Имя длиннее 64 символов (в нём 65).");
  const std::string firstBytes = FormatINIFile(first, kSampleDate);
  const std::string secondBytes = FormatINIFile(second, kSampleDate);
  ASSERT_NE(firstBytes, secondBytes);

  TempDir dir;
  const std::string path = dir / "TESS0707.ini";
  ASSERT_FALSE(WriteINIFile(path, first, kSampleDate));
  // A fixed seed: the same delays on every run, though where they land in a save is up to
  // the machine. Every moment must be safe, so no outcome depends on it.
  std::mt19937 random(20240305);
  std::uniform_int_distribution<int> microseconds(200, 3000);
  int leftovers = 0;
  for (int round = 0; round < 200; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned n = 0;; ++n) WriteINIFile(path, n % 2 == 0 ? second : first, kSampleDate);
    }
    ::usleep(static_cast<useconds_t>(microseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string now = ReadBytes(path);
    ASSERT_TRUE(now == firstBytes || now == secondBytes)
        << "round " << round << ": the file holds " << now.size() << " bytes, neither content";
    if (std::filesystem::exists(std::filesystem::symlink_status(path + ".tmp"))) ++leftovers;
    const std::optional<Problem> next =
        WriteINIFile(path, round % 2 == 0 ? first : second, kSampleDate);
    ASSERT_FALSE(next) << "round " << round << ": " << next->text;
    ASSERT_EQ(FilesIn(dir.path()), 1u) << "round " << round;
  }
  RecordProperty("leftovers", leftovers);
}

// Every composed pattern with a formula of its own, different in the two variants.
UserFormulas FullFormulas(int variant) {
  UserFormulas f;
  for (int n = kFirstUserPattern; n <= kLastPattern; ++n) {
    f.text[n] = "Rotate(0, 0, " + std::to_string(n) + ");\nZ = " + std::to_string(variant + 2) +
                " * sin(X) * cos(Y) + " + std::to_string(n);
  }
  return f;
}

TEST(SaveDrill, AKilledSaveLeavesTheSettingsAndTheFormulasOfOneSave) {
  const Database dbs[] = {FullDatabase(0), FullDatabase(1)};
  const UserFormulas formulas[] = {FullFormulas(0), FullFormulas(1)};
  testing::FakeServices sys;
  const std::string settingsBytes[] = {FormatINIFile(dbs[0], sys.today),
                                       FormatINIFile(dbs[1], sys.today)};
  ASSERT_NE(settingsBytes[0], settingsBytes[1]);

  TempDir dir;
  SettingsFile file;
  file.path = dir / "TESS0707.ini";
  file.formulas = &formulas[0];
  ASSERT_TRUE(SaveDatabase(sys, file, dbs[0]));
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> microseconds(200, 4000);
  int finished = 0;  // kills between the two renames, which start-up had to finish
  for (int round = 0; round < 300; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (unsigned n = 0;; ++n) {
        file.formulas = &formulas[1 - n % 2];
        SaveDatabase(sys, file, dbs[1 - n % 2]);
      }
    }
    ::usleep(static_cast<useconds_t>(microseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string now = ReadBytes(file.path);
    const int v = now == settingsBytes[0] ? 0 : now == settingsBytes[1] ? 1 : -1;
    ASSERT_GE(v, 0) << "round " << round << ": the settings file holds neither content";
    if (ReadBytes(FormulasPath(file.path)) !=
        FormatFormulasFile(formulas[v], "TESS0707.ini", settingsBytes[v])) {
      ++finished;
    }
    Database read;
    ASSERT_FALSE(ReadINIFile(file.path, read));
    UserFormulas readFormulas;
    const FormulasRead r = ReadFormulasBeside(file.path, readFormulas);
    ASSERT_EQ(r.message, "") << "round " << round;
    ASSERT_EQ(readFormulas.text, formulas[v].text)
        << "round " << round << ": the formulas of the other save beside settings " << v;

    file.formulas = &formulas[round % 2];
    ASSERT_TRUE(SaveDatabase(sys, file, dbs[round % 2])) << "round " << round;
    ASSERT_EQ(FilesIn(dir.path()), 2u) << "round " << round;
  }
  RecordProperty("finished", finished);
  EXPECT_TRUE(sys.boxes.empty());
}

}  // namespace
}  // namespace tess
