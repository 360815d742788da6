// A message-box service that records what would have been shown and answers as told. whileShown
// runs inside a box, standing in for the window messages that a real box's loop dispatches.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Alerts.h"
#include "tests/base/TestMessages.h"

class RecordingMessageBoxService : public MessageBoxService {
 public:
  struct Box {
    std::string text;
    bool withCancel;
    bool windowsDisabled;
  };
  struct ResourceAlert {
    ResID id;
    std::vector<std::string> params;
    bool windowsDisabled;
  };

  SInt16 Show(const char* text, bool withCancel) override {
    boxes.push_back({text, withCancel, modalDepth > 0});
    if (whileShown) {
      auto nested = whileShown;
      whileShown = nullptr;  // one level of nesting per box
      nested();
    }
    if (throwFromShow) throw std::runtime_error("box failed");
    return answer;
  }
  void BeginModal() override {
    ++modalDepth;
    ++beginCount;
  }
  void EndModal() override { --modalDepth; }
  SInt16 ShowResourceAlert(ResID id, ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2,
                           ConstStr255Param p3) override {
    alerts.push_back({id, {PStr(p0), PStr(p1), PStr(p2), PStr(p3)}, modalDepth > 0});
    return resourceAlertAnswer;
  }
  void SetArrowCursor() override { ++arrowCursorCount; }

  std::vector<Box> boxes;
  std::vector<ResourceAlert> alerts;
  SInt16 answer = 1;
  SInt16 resourceAlertAnswer = 0;  // 0: the resource file has no such alert
  bool throwFromShow = false;
  std::function<void()> whileShown;
  int modalDepth = 0;
  int beginCount = 0;
  int arrowCursorCount = 0;
};
