#pragma once
// The back key on the last screen quits the application.
#include "ui/BackButton.h"

namespace Vostrel::UI
{
class AndroidBackQuit : public BackButton
{
public:
    void OnBackPressed() override;
};
} // namespace Vostrel::UI
