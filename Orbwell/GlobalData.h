// GlobalData: a polymorphic holder for data that outlives game states; the game's is empty.
#pragma once

class GlobalData {
public:
  virtual ~GlobalData() {}
};
