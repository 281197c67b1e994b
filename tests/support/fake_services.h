// A scripted stand-in for the platform's services: records message boxes and beeps,
// answers message boxes, the colour chooser and the file dialogs from a script, and runs
// injected events at the n-th call of DoEvents, the way a user's click arrives in the
// middle of painting, or at the n-th call of StayResponsive, in the middle of a graph.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/awake.h"
#include "platform/services.h"

namespace tess::testing {

class FakeServices : public platform::Services {
 public:
  platform::Answer MessageBox(const platform::MessageBoxRequest& r) override {
    boxes.push_back(r);
    if (answers.empty()) return r.buttons == platform::Buttons::Ok ? platform::Answer::Ok : r.defaultButton;
    const platform::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void Beep() override { ++beeps; }
  void DoEvents() override {
    ++doEventsCalls;
    for (auto it = whenever.begin(); it != whenever.end();) {
      if (it->first()) {
        auto event = std::move(it->second);
        it = whenever.erase(it);
        event();
      } else {
        ++it;
      }
    }
    auto it = atCall.find(doEventsCalls);
    if (it == atCall.end()) return;
    auto events = std::move(it->second);
    atCall.erase(it);
    for (auto& e : events) e();
  }
  // Counted on their own; `AfterResponsive` injects events into them.
  void StayResponsive() override {
    ++responsiveCalls;
    auto it = atResponsive.find(responsiveCalls);
    if (it == atResponsive.end()) return;
    auto events = std::move(it->second);
    atResponsive.erase(it);
    for (auto& e : events) e();
  }
  double Random() override {
    if (randoms.empty()) return 0.5;
    const double r = randoms.front();
    randoms.pop_front();
    return r;
  }
  void Randomize() override { ++reseeds; }
  DateTime Today() override { return today; }
  double ScreenHeight() override { return screenHeight; }
  std::optional<Colour> ChooseColour(Colour initial) override {
    chooserInitial.push_back(initial);
    if (colours.empty()) return std::nullopt;
    const auto c = colours.front();
    colours.pop_front();
    return c;
  }
  platform::FileDialogResult OpenFileDialog(const platform::FileDialogRequest& r) override {
    fileDialogs.push_back(r);
    if (fileAnswers.empty()) return {};  // cancelled
    const auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
  }
  platform::FileDialogResult SaveFileDialog(const platform::FileDialogRequest& r) override {
    saveDialogs.push_back(r);
    if (saveAnswers.empty()) return {};  // cancelled
    const auto a = saveAnswers.front();
    saveAnswers.pop_front();
    return a;
  }
  // Background work runs at once, on this thread; `cancelAfter` progress reports cancels it.
  void RunInBackground(platform::BackgroundTask task) override {
    tasks.push_back(task.title);
    std::atomic<bool> cancelled{false};
    int reports = 0;
    task.work(cancelled, [&](double) {
      if (cancelAfter >= 0 && ++reports > cancelAfter) cancelled = true;
    });
    if (task.done) task.done(cancelled);
  }
  void CopyImageToClipboard(const platform::Image& image) override { clipboard = image; }
  std::optional<platform::ComposeResult> ComposeDialog(const platform::ComposeRequest& r) override {
    composeRequests.push_back(r);
    if (composeAnswers.empty()) return std::nullopt;  // cancelled
    auto a = composeAnswers.front();
    composeAnswers.pop_front();
    return a;
  }
  std::optional<platform::PictureChoice> PictureDialog(
      const platform::PictureDialogRequest& r) override {
    pictureRequests.push_back(r);
    if (pictureAnswers.empty()) return std::nullopt;  // cancelled
    const auto a = pictureAnswers.front();
    pictureAnswers.pop_front();
    return a;
  }
  std::optional<platform::ShowSetupValues> ShowSetupDialog(
      const platform::ShowSetupRequest& r) override {
    showSetupRequests.push_back(r);
    if (!showSetupAnswer) return std::nullopt;  // cancelled
    return showSetupAnswer(r);
  }
  std::optional<platform::PatternValuesTexts> PatternValuesDialog(
      const platform::PatternValuesRequest& r) override {
    valuesRequests.push_back(r);
    if (valuesAnswers.empty()) return std::nullopt;  // cancelled
    const auto a = valuesAnswers.front();
    valuesAnswers.pop_front();
    return a;
  }
  std::optional<platform::PrintFilesChoice> PrintFilesDialog(
      const platform::PrintFilesRequest& r) override {
    printRequests.push_back(r);
    if (printAnswers.empty()) return std::nullopt;  // cancelled
    const auto a = printAnswers.front();
    printAnswers.pop_front();
    return a;
  }
  std::optional<platform::ColourwaysChoice> ColourwaysDialog(
      const platform::ColourwaysRequest& r) override {
    colourwaysRequests.push_back(r);
    if (colourwaysAnswers.empty()) return std::nullopt;  // cancelled
    const auto a = colourwaysAnswers.front();
    colourwaysAnswers.pop_front();
    return a;
  }
  // Keeps the sheet and writes a stand-in file.
  std::string WriteColourwaySheet(const std::string& path,
                                  const platform::ColourwaySheet& sheet) override {
    sheets.push_back(sheet);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "не открыт";
    std::fputs("%PDF-1.4\n", f);
    std::fclose(f);
    return {};
  }
  void Quit() override { quit = true; }
  platform::ShowSurfaces* showSurfaces() override { return surfaces; }
  platform::AwakeKeeper* awakeKeeper() override { return keeper; }
  platform::VariantsView* variantsView() override { return variants; }
  std::string PicturesFolder() override { return picturesFolder; }
  std::string picturesFolder;
  // Runs at once, or with `holdPaintings` when RunPaintings() is called, as the event queue
  // would deliver it later.
  void PaintInBackground(std::function<void()> work, std::function<void()> done) override {
    paintings.push_back({std::move(work), std::move(done)});
    if (!holdPaintings) RunPaintings();
  }
  void RunPaintings() {
    while (!paintings.empty()) {
      auto p = std::move(paintings.front());
      paintings.pop_front();
      p.first();
      if (p.second) p.second();
    }
  }

  // Runs `event` inside the n-th call of DoEvents from now.
  void After(int n, std::function<void()> event) {
    atCall[doEventsCalls + n].push_back(std::move(event));
  }

  // Runs `event` inside the n-th call of StayResponsive from now.
  void AfterResponsive(int n, std::function<void()> event) {
    atResponsive[responsiveCalls + n].push_back(std::move(event));
  }

  // Runs `event` inside the first call of DoEvents at which `condition` holds.
  void When(std::function<bool()> condition, std::function<void()> event) {
    whenever.emplace_back(std::move(condition), std::move(event));
  }

  std::vector<std::pair<std::function<bool()>, std::function<void()>>> whenever;
  platform::ShowSurfaces* surfaces = nullptr;
  platform::AwakeKeeper* keeper = nullptr;
  platform::VariantsView* variants = nullptr;
  bool holdPaintings = false;
  std::deque<std::pair<std::function<void()>, std::function<void()>>> paintings;
  std::vector<platform::MessageBoxRequest> boxes;
  std::deque<platform::Answer> answers;
  std::deque<double> randoms;
  std::deque<std::optional<Colour>> colours;
  std::vector<Colour> chooserInitial;
  std::vector<platform::FileDialogRequest> fileDialogs;
  std::deque<platform::FileDialogResult> fileAnswers;
  std::vector<platform::FileDialogRequest> saveDialogs;
  std::deque<platform::FileDialogResult> saveAnswers;
  std::map<long, std::vector<std::function<void()>>> atCall;
  long doEventsCalls = 0;
  std::map<long, std::vector<std::function<void()>>> atResponsive;
  long responsiveCalls = 0;
  std::vector<std::string> tasks;
  int cancelAfter = -1;  // progress reports before a cancel; -1: never
  platform::Image clipboard;
  std::vector<platform::ComposeRequest> composeRequests;
  std::deque<std::optional<platform::ComposeResult>> composeAnswers;
  std::vector<platform::PictureDialogRequest> pictureRequests;
  std::deque<std::optional<platform::PictureChoice>> pictureAnswers;
  std::vector<platform::ShowSetupRequest> showSetupRequests;
  // What the user makes of the dialog's fields; none: cancelled.
  std::function<std::optional<platform::ShowSetupValues>(const platform::ShowSetupRequest&)>
      showSetupAnswer;
  std::vector<platform::PatternValuesRequest> valuesRequests;
  std::deque<std::optional<platform::PatternValuesTexts>> valuesAnswers;
  std::vector<platform::PrintFilesRequest> printRequests;
  std::deque<std::optional<platform::PrintFilesChoice>> printAnswers;
  std::vector<platform::ColourwaysRequest> colourwaysRequests;
  std::deque<std::optional<platform::ColourwaysChoice>> colourwaysAnswers;
  std::vector<platform::ColourwaySheet> sheets;
  int beeps = 0;
  int reseeds = 0;
  bool quit = false;
  DateTime today{2026, 12, 21, 10, 30};
  double screenHeight = 12000;  // 800 pixels
};

// Records what was asked of the screen, in order: "Hold: reason" and "Release".
class FakeAwakeKeeper : public platform::AwakeKeeper {
 public:
  void Hold(const std::string& reason) override {
    calls.push_back("Hold: " + reason);
    held = true;
  }
  void Release() override {
    calls.push_back("Release");
    held = false;
  }

  std::vector<std::string> calls;
  bool held = false;  // after the last call
};

}  // namespace tess::testing
