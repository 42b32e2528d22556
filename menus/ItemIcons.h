// Where an item's icon stands on the interface sheet (row y 16): one rule
// for every list that shows items (field menu, shop, battle).
#pragma once
#include <cstdint>

std::int32_t ItemIconSourceX(std::int32_t type, std::int32_t subKind);
