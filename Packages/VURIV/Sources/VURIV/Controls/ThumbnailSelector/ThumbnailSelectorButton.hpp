#pragma once

#include "VURIV/Buttons/ImageButton.hpp"

#include <optional>
#include <string>

namespace VURIV {

// A square thumbnail with an identifier: momentary, with a rounded outline that lights while the
// mouse is over it. Main thread only.
class ThumbnailSelectorButton : public ImageButton {
public:
    // 48 × 48 at the origin, showing the image.
    ThumbnailSelectorButton(std::optional<std::string> id, std::shared_ptr<platform::Image> image);
    explicit ThumbnailSelectorButton(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ThumbnailSelectorButton"; }

    const std::optional<std::string>& id() const { return m_id; }
    void setId(std::optional<std::string> id) { m_id = std::move(id); }

    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;

protected:
    virtual void initialize();

private:
    std::optional<std::string> m_id;
};

} // namespace VURIV
