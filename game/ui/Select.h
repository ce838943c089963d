#pragma once
// Pages through a list by index, wrapping at both ends.
#include "core/Fields.h"
#include "scene/Behaviour.h"

namespace Vostrel::UI
{
class Select : public Engine::Behaviour
{
public:
    int m_CurrentIndex = 0;
    int m_ListLength = 0;

    static void Reflect(Engine::Fields<Select>& f) { f.Field("m_CurrentIndex", &Select::m_CurrentIndex); }

    int currentIndex() const { return m_CurrentIndex; }
    // An index below 0 becomes the last, one at or past the end the first (0 for an empty list).
    static int Wrap(int index, int length);

    void OnNextClick();
    void OnPreviousClick();
    void OnIndexChange();
    void HandleBounds();
    virtual void AssignByIndex() {}
};
} // namespace Vostrel::UI
