#pragma once
// While it is the most recently enabled back button, the back key does nothing.
#include "ui/BackButton.h"

namespace Vostrel::UI
{
class BackButtonBlocker : public BackButton
{
public:
    void OnBackPressed() override {}
};
} // namespace Vostrel::UI
