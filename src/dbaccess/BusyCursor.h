// The wait pointer while a database call runs (only on the GUI thread of a GUI application).
#pragma once

class BusyCursor {
public:
  explicit BusyCursor(bool on = true);
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

private:
  bool active_ = false;
};
