/*
 * Steps an index through a list and lets the derived class show the entry through AssignByIndex.
 */
#include "ui/Select.h"

#include "scene/ComponentRegistry.h"
#include "ui/UIEvent.h"

ENGINE_REGISTER_UI_METHOD(Vostrel::UI::Select, OnNextClick);
ENGINE_REGISTER_UI_METHOD(Vostrel::UI::Select, OnPreviousClick);

namespace Vostrel::UI
{
// This is not a modulo: with length 5, -1 gives 4 and 5 gives 0, but 7 also gives 0.
int Select::Wrap(int index, int length)
{
    if (length <= 0)
        return 0;
    if (index < 0)
        return length - 1;
    if (index >= length)
        return 0;
    return index;
}

void Select::HandleBounds()
{
    m_CurrentIndex = Wrap(m_CurrentIndex, m_ListLength);
}

void Select::OnNextClick()
{
    ++m_CurrentIndex;
    OnIndexChange();
}

void Select::OnPreviousClick()
{
    --m_CurrentIndex;
    OnIndexChange();
}

void Select::OnIndexChange()
{
    // Must precede AssignByIndex, which then sees a valid index, or 0 when the list is empty.
    HandleBounds();
    AssignByIndex();
}
} // namespace Vostrel::UI
