#pragma once
// A content item worth a fixed number of gears.
#include "core/Fields.h"
#include "data/IAPContent.h"

namespace Vostrel::IAP
{
class CurrencyContent : public IAPContent
{
public:
    int m_Gears = 0;

    void Award() override;

    static void Reflect(Engine::Fields<CurrencyContent>& f) { f.Field("m_Gears", &CurrencyContent::m_Gears); }
};
} // namespace Vostrel::IAP
