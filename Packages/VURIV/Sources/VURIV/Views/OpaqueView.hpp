#pragma once

#include "Platform/AppKit/View.hpp"

namespace VURIV {

// A view whose opacity flag can be switched; changing it does not ask for redisplay.
class OpaqueView : public platform::View {
public:
    using platform::View::View;

    std::string className() const override { return "VURIV.OpaqueView"; }

    bool opaqueBackground() const { return m_opaqueBackground; }
    void setOpaqueBackground(bool opaque) { m_opaqueBackground = opaque; }
    virtual bool isOpaque() const { return m_opaqueBackground; }

private:
    bool m_opaqueBackground = true;
};

} // namespace VURIV
