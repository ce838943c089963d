#pragma once
// The main menu. For now only the page it opens on its next start, which the match and the
// network manager set before returning to the menu scene.
#include "ui/MenuPage.h"

namespace Vostrel::UI
{
class MainMenuUI
{
public:
    static inline MenuPage s_ReturnPage = MenuPage::Home;
};
} // namespace Vostrel::UI
