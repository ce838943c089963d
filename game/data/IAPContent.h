#pragma once
// A content item that grants something when awarded (an action content or controls can trigger).
#include "scene/Asset.h"

namespace Vostrel::IAP
{
class IAPContent : public Engine::Asset
{
public:
    virtual void Award() = 0;
};
} // namespace Vostrel::IAP
