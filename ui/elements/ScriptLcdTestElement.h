#pragma once
// "LCD": the display test. It covers all the space it is given with stripes,
// four pixels black and four white; every key but Power moves them one
// pixel, down for five presses, then right for five, and then they are back
// where they started. Power runs "ExitCommand". It takes every key.

#include "ui/ScriptCommand.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptLcdTestElement : public ScriptGuiElement {
public:
    ScriptLcdTestElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context)
        : ScriptGuiElement(name, layout, context, LAYER_BOTH, false) {}

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    unsigned long claimedKeys() const override { return KEYS_ALL; }
    void handleKey(int keyId) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    // 0 to 4: the horizontal stripes moved down by the step; 5 to 9: the
    // vertical ones moved right by the step less five.
    int step() const { return m_step; }

    static constexpr int horizontalStripes = 111;
    static constexpr int verticalStripes = 112;

private:
    ScriptContextPropertyKey<ScriptCommand> m_exitCommand;
    int m_step = 0;
};

}  // namespace Ui
