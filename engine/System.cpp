/*
 * Fills in what System's member initialisers leave empty or null.
 */
#include "engine/System.h"

#include "platform/Text16.h"

System::System() {
  text16::Copy(DataFolderName, u"data\\");
  // Aliases this object's own array, so it owns nothing.
  ConfigValuesPtr = ConfigValues;
  Input.PadMapPtr = Input.PadMap;
}
