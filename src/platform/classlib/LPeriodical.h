// Tasks that want time from the event loop. Two lists: idlers run when the loop
// has nothing else to do, repeaters on every turn. A periodical may start or
// stop itself or others, or be deleted, while its list is being served; one
// that is added meanwhile is served from the next pass on.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LPeriodical {
 public:
  LPeriodical() = default;
  LPeriodical(const LPeriodical&) = delete;
  LPeriodical& operator=(const LPeriodical&) = delete;
  virtual ~LPeriodical();  // leaves both lists

  virtual void SpendTime(const EventRecord& event) = 0;

  void StartIdling();
  void StopIdling();
  bool IsIdling() const;
  void StartRepeating();
  void StopRepeating();
  bool IsRepeating() const;

  static void DevoteTimeToIdlers(const EventRecord& event);
  static void DevoteTimeToRepeaters(const EventRecord& event);
  static size_t CountIdlers();
  static size_t CountRepeaters();
};
