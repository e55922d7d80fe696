#pragma once
// A work display for tests: keeps every progress call, status, caption, label and bar a work showed,
// counts pumps, and answers the abort question as the test sets it up.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Work.h"

struct TRecordedProgress {
  std::string FileName;
  int64_t TotalSize, FileSize, TotalDone, FileDone, Block;
};

class TRecordingDisplay : public work::IWorkDisplay {
 public:
  void Progress(const work::TWorkProgress& p) override {
    Calls.push_back({std::string(p.FileName), p.TotalSize, p.FileSize, p.TotalDone, p.FileDone, p.Block});
    if (OnProgress) OnProgress(*this);
  }
  void Status(std::string_view item, std::string_view status) override {
    Statuses.emplace_back(std::string(item), std::string(status));
  }
  void SetCaption(const std::string& text) override { Captions.push_back(text); }
  void SetLabel(std::string_view control, const std::string& text) override {
    Labels[std::string(control)] = text;
  }
  void SetBar(std::string_view control, int percent) override {
    Bars[std::string(control)] = percent;
    BarHistory[std::string(control)].push_back(percent);
  }
  void Pump(bool force) override {
    ++Pumps;
    if (force) ++ForcedPumps;
  }
  bool AbortRequested() override { return Abort || (AbortAfterPumps >= 0 && Pumps >= AbortAfterPumps); }

  std::string Label(const std::string& control) const {
    auto it = Labels.find(control);
    return it == Labels.end() ? "" : it->second;
  }

  std::vector<TRecordedProgress> Calls;
  std::vector<std::pair<std::string, std::string>> Statuses;
  std::vector<std::string> Captions;
  std::map<std::string, std::string> Labels;
  std::map<std::string, int> Bars;
  std::map<std::string, std::vector<int>> BarHistory;
  int Pumps = 0;
  int ForcedPumps = 0;
  bool Abort = false;        // the user confirmed Abort
  int AbortAfterPumps = -1;  // or once this many pumps have run; -1: never
  // Runs after each progress call is recorded (a test presses Abort from here).
  std::function<void(TRecordingDisplay&)> OnProgress;
};
