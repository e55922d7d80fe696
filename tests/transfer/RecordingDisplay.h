/*
 * Stores the texts and bar values the upload code shows, under their enum keys, and counts pumps
 * to time an abort. The display in tests/support has the same type name, so a source file can
 * include just one of them.
 */
#pragma once
// A display that keeps what the uploads showed last and can say "abort" after a number of pumps.
#include <map>
#include <string>
#include <vector>

#include "transfer/UploadDisplay.h"

struct TRecordingDisplay : upload::IUploadDisplay {
  void SetLabel(upload::TUploadLabel label, const std::string& text) override { Labels[label] = text; }
  void SetBar(upload::TUploadBar bar, int value) override {
    Bars[bar] = value;
    BarHistory[bar].push_back(value);
  }
  void SetCaption(const std::string& caption) override { Captions.push_back(caption); }
  void Pump() override { ++Pumps; }
  // With AbortAfterPumps at 2, the answer turns true at the second pump and stays so while the
  // count grows; 0 aborts before any pump.
  bool Aborted() override { return AbortAfterPumps >= 0 && Pumps >= AbortAfterPumps; }

  std::string Label(upload::TUploadLabel l) const {
    auto it = Labels.find(l);
    return it == Labels.end() ? "" : it->second;
  }

  std::map<upload::TUploadLabel, std::string> Labels;
  std::map<upload::TUploadBar, int> Bars;
  std::map<upload::TUploadBar, std::vector<int>> BarHistory;
  std::vector<std::string> Captions;
  int Pumps = 0;
  int AbortAfterPumps = -1;  // -1: never
};
