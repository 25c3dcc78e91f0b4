#include "document/AcrobatDoc.h"
#include <vector>
  #  include "host/ui/Menus.h"
