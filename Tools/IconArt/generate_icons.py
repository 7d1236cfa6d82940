#!/usr/bin/env python3
"""Writes the catalogue's SVG images into Packages/MUVIcon/Resources.

Every image is one glyph drawn in one of a few colour variants, so a button's pressed, active or
disabled picture is the same drawing as its normal one with other colours. Run it after changing
a glyph or the list below and commit what it writes; the output depends on nothing but this file.

    python3 Tools/IconArt/generate_icons.py
"""

import os
import sys

# Dark-appearance colours of the product palette.
TEXT = "#D4D4DB"  # textColor (muv2)
HIGHLIGHT = "#FFD281"  # highlightColor (muv2)
PRIMARY = "#FAAE5D"  # primaryColor
DISABLED = "#6B6B70"
TILE = "#2F2F2F"  # componentDarkBackgroundColor
TILE_EDGE = "#4A4A4F"
GROUND = "#161616"  # backgroundDarkColor
GREEN = "#97C90F"  # green
RECORD = "#FE7431"  # record

# Colour roles a glyph uses: fg (lines), accent (details), mark (drawn only when active).
VARIANTS = {
    "normal": {"fg": TEXT, "accent": PRIMARY, "mark": "none", "status": DISABLED},
    "active": {"fg": HIGHLIGHT, "accent": HIGHLIGHT, "mark": HIGHLIGHT, "status": GREEN},
    "disabled": {"fg": DISABLED, "accent": DISABLED, "mark": "none", "status": DISABLED},
    "mono": {"fg": TEXT, "accent": TEXT, "mark": "none", "status": TEXT},
}

# Size classes in points (width, height).
SMALL, STEPPER, REGULAR, LARGE, ICON, BACKGROUND = (16, 16), (20, 12), (24, 24), (32, 32), (64, 64), (400, 240)

# Glyphs on a 24-point grid, stroked 1.5 with round ends unless they say otherwise.
G = {
    "fast-forward": '<path d="M4 7 L11 12 L4 17 Z M12 7 L19 12 L12 17 Z"/>',
    "rewind": '<path d="M20 7 L13 12 L20 17 Z M12 7 L5 12 L12 17 Z"/>',
    "star": '<path d="M12 4 L14.4 9.2 L20 9.8 L15.8 13.6 L17 19.2 L12 16.4 L7 19.2 L8.2 13.6 L4 9.8 L9.6 9.2 Z"/>',
    "link": '<rect x="3" y="9" width="10" height="6" rx="3"/><rect x="11" y="9" width="10" height="6" rx="3"/>',
    "loop": '<path d="M9 8 H16 A4 4 0 0 1 16 16 H8 A4 4 0 0 1 5.2 9.2"/><path d="M12.5 5.5 L15 8 L12.5 10.5"/>',
    "clock-sync": '<circle cx="12" cy="12" r="7.5"/><path d="M12 8 V12 L15 14"/>'
    '<circle cx="19" cy="5" r="2" fill="{accent}" stroke="none"/>',
    "next-marker": '<path d="M4 6 H10 V14 L7 17 L4 14 Z"/><path d="M13.5 12 H20 M17 9 L20 12 L17 15"/>',
    "previous-marker": '<path d="M20 6 H14 V14 L17 17 L20 14 Z"/><path d="M10.5 12 H4 M7 9 L4 12 L7 15"/>',
    "play": '<path d="M8 5.5 L18.5 12 L8 18.5 Z"/>',
    "eye": '<path d="M3 12 C6 7 18 7 21 12 C18 17 6 17 3 12 Z"/><circle cx="12" cy="12" r="2.5" fill="{accent}"/>',
    "record": '<circle cx="12" cy="12" r="7.5"/><circle cx="12" cy="12" r="4.5" fill="{accent}" stroke="none"/>',
    "slip": '<path d="M8 6 V18 M16 6 V18 M4 12 H20 M6 10 L4 12 L6 14 M18 10 L20 12 L18 14"/>',
    "step-back": '<path d="M7 6 V18"/><path d="M18 6 L10 12 L18 18 Z"/>',
    "step-forward": '<path d="M17 6 V18"/><path d="M6 6 L14 12 L6 18 Z"/>',
    "to-beginning": '<path d="M5 6 V18"/><path d="M13 6 L7 12 L13 18 Z M20 6 L14 12 L20 18 Z"/>',
    "to-end": '<path d="M19 6 V18"/><path d="M11 6 L17 12 L11 18 Z M4 6 L10 12 L4 18 Z"/>',
    "sync-lock": '<rect x="6" y="11" width="12" height="9" rx="2"/><path d="M9 11 V8 A3 3 0 0 1 15 8 V11"/>'
    '<path d="M9.5 15.5 H14.5" stroke="{accent}"/>',
    "waveform-out": '<path d="M3 12 H5 M6 9 V15 M9 6 V18 M12 9 V15 M15 11 V13"/>'
    '<path d="M15 4 H20 V9 M20 4 L14 10" stroke="{accent}"/>',
    "clear": '<circle cx="12" cy="12" r="8"/><path d="M9 9 L15 15 M15 9 L9 15"/>',
    "import-project": '<path d="M6 3 H14 L18 7 V13"/><path d="M6 3 V13"/><path d="M4 15 V20 H20 V15"/>'
    '<path d="M12 8 V17 M9 14 L12 17 L15 14" stroke="{accent}"/>',
    "lock": '<rect x="6" y="11" width="12" height="9" rx="2"/><path d="M9 11 V8 A3 3 0 0 1 15 8 V11"/>'
    '<circle cx="12" cy="15.5" r="1.2" fill="{fg}" stroke="none"/>',
    "reconform": '<rect x="3" y="5" width="8" height="4" rx="1"/><rect x="13" y="5" width="8" height="4" rx="1"/>'
    '<rect x="3" y="15" width="11" height="4" rx="1"/><rect x="16" y="15" width="5" height="4" rx="1"/>'
    '<path d="M12 10 V14 M10 12 L12 14 L14 12" stroke="{accent}"/>',
    "reload": '<path d="M18.5 12 A6.5 6.5 0 1 1 16.6 7.4"/><path d="M17 3.5 V7.5 H13"/>',
    "replace": '<rect x="3" y="4" width="8" height="8" rx="1.5"/><rect x="13" y="12" width="8" height="8" rx="1.5"/>'
    '<path d="M15 4 H19 V8 M17.5 6 L19 8 L20.5 6 M9 20 H5 V16 M3.5 18 L5 16 L6.5 18" stroke="{accent}"/>',
    "search": '<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15 L20 20"/>',
    "set-in": '<path d="M9 5 H6 V19 H9"/><path d="M12 8 L17 12 L12 16 Z" fill="{accent}" stroke="{accent}"/>',
    "set-out": '<path d="M15 5 H18 V19 H15"/><path d="M12 8 L7 12 L12 16 Z" fill="{accent}" stroke="{accent}"/>',
    "pads": '<rect x="4" y="4" width="7" height="7" rx="1.5"/><rect x="13" y="4" width="7" height="7" rx="1.5"/>'
    '<rect x="4" y="13" width="7" height="7" rx="1.5"/>'
    '<rect x="13" y="13" width="7" height="7" rx="1.5" fill="{accent}" stroke="{accent}"/>',
    "logo": '<circle cx="12" cy="12" r="9.5"/><path d="M7 14 V10 M9.5 16 V8 M12 13 V11 M14.5 17 V7 M17 14.5 V9.5"'
    ' stroke="{accent}"/>',
    "note-circle": '<circle cx="12" cy="12" r="9"/><path d="M10.5 16 V7.5 L16 6.5 V14.5" stroke="{accent}"/>'
    '<circle cx="9" cy="16" r="1.8" fill="{accent}" stroke="none"/>'
    '<circle cx="14.5" cy="14.5" r="1.8" fill="{accent}" stroke="none"/>',
    "note": '<path d="M10 16.5 V6.5 L17 5 V15"/><circle cx="8" cy="16.5" r="2.2" fill="{accent}" stroke="{accent}"/>'
    '<circle cx="15" cy="15" r="2.2" fill="{accent}" stroke="{accent}"/>',
    "frame-play": '<rect x="3.5" y="5" width="17" height="14" rx="2"/><path d="M10 9 L15 12 L10 15 Z" fill="{accent}"'
    ' stroke="{accent}"/>',
    "version-stack": '<rect x="4" y="9" width="13" height="11" rx="1.5"/><path d="M7 6 H19 A1 1 0 0 1 20 7 V16"/>'
    '<path d="M10 3 H22 V13" stroke="{accent}"/>',
    "clapper": '<rect x="4" y="10" width="16" height="10" rx="1.5"/><path d="M4 10 L19 6 L18 3 L3.5 7 Z"/>'
    '<path d="M8 5.8 L10 8.8 M12.5 4.6 L14.5 7.6" stroke="{accent}"/>',
    "film": '<rect x="5" y="3.5" width="14" height="17" rx="1.5"/><path d="M8 3.5 V20.5 M16 3.5 V20.5"/>'
    '<path d="M8 12 H16" stroke="{accent}"/>',
    "wheels": '<circle cx="8.5" cy="9.5" r="4.5"/><circle cx="15.5" cy="9.5" r="4.5"/>'
    '<circle cx="12" cy="15.5" r="4.5" stroke="{accent}"/>',
    "waveform": '<path d="M3 12 H5 M7 8 V16 M10 5 V19 M13 9 V15 M16 7 V17 M19 11 V13" stroke="{accent}"/>',
    "faders": '<path d="M6 4 V20 M12 4 V20 M18 4 V20"/><path d="M4 14 H8 M10 8 H14 M16 16 H20" stroke="{accent}"'
    ' stroke-width="2.5"/>',
    "reel": '<circle cx="12" cy="12" r="8.5"/><circle cx="12" cy="12" r="1.5" fill="{accent}" stroke="none"/>'
    '<circle cx="12" cy="7.5" r="2" stroke="{accent}"/><circle cx="16.5" cy="12" r="2" stroke="{accent}"/>'
    '<circle cx="12" cy="16.5" r="2" stroke="{accent}"/><circle cx="7.5" cy="12" r="2" stroke="{accent}"/>',
    "meters": '<path d="M5 20 V12 M9 20 V6 M13 20 V9 M17 20 V4 M21 20 V14" stroke="{accent}" stroke-width="2"/>'
    '<path d="M3 20.5 H21"/>',
    "one": '<circle cx="12" cy="12" r="8.5"/><path d="M10 8.5 L13 6.5 V17.5 M10 17.5 H16" stroke="{accent}"/>',
    "wave-circle": '<circle cx="12" cy="12" r="9"/><path d="M6 12 C8 7 10 7 12 12 C14 17 16 17 18 12"'
    ' stroke="{accent}"/>',
    "books": '<rect x="4" y="5" width="4" height="14" rx="1"/><rect x="9.5" y="5" width="4" height="14" rx="1"/>'
    '<path d="M15 6.5 L18.5 5.5 L21 18 L17.5 19 Z" stroke="{accent}"/>',
    "list": '<path d="M8 7 H20 M8 12 H20 M8 17 H20"/><path d="M4 7 H4.5 M4 12 H4.5 M4 17 H4.5" stroke="{accent}"'
    ' stroke-width="2"/>',
    "playlist": '<path d="M4 7 H16 M4 12 H16 M4 17 H11"/><path d="M16 18 V11 L20 10" stroke="{accent}"/>'
    '<circle cx="14.5" cy="18" r="1.7" fill="{accent}" stroke="none"/>',
    "stack": '<path d="M12 4 L20 8 L12 12 L4 8 Z"/><path d="M4 12 L12 16 L20 12"/>'
    '<path d="M4 16 L12 20 L20 16" stroke="{accent}"/>',
    "tag": '<path d="M4 4 H12 L20 12 L12 20 L4 12 Z"/><circle cx="8.5" cy="8.5" r="1.5" fill="{accent}"'
    ' stroke="{accent}"/>',
    "text-lines": '<path d="M7 8 H17 M7 12 H17 M7 16 H13"/>',
    "app-grid": '<rect x="5" y="5" width="6" height="6" rx="1"/><rect x="13" y="5" width="6" height="6" rx="1"/>'
    '<rect x="5" y="13" width="6" height="6" rx="1"/><rect x="13" y="13" width="6" height="6" rx="1" stroke="{accent}"/>',
    "clipping": '<path d="M5 4 H15 L19 8 V20 H5 Z"/><path d="M8 10 H16 M8 13.5 H16 M8 17 H13" stroke="{accent}"/>',
    "speaker": '<path d="M4 9.5 H8 L12.5 6 V18 L8 14.5 H4 Z"/><path d="M15.5 9 A4 4 0 0 1 15.5 15 M18 6.5 A7.5 7.5'
    ' 0 0 1 18 17.5" stroke="{accent}"/>',
    "checkbox": '<rect x="4" y="4" width="16" height="16" rx="3"/><path d="M8 12.5 L11 15.5 L16.5 9" stroke="{mark}"'
    ' stroke-width="2"/>',
    "dots": '<circle cx="12" cy="12" r="8.5"/><circle cx="8" cy="12" r="1.3" fill="{fg}" stroke="none"/>'
    '<circle cx="12" cy="12" r="1.3" fill="{fg}" stroke="none"/><circle cx="16" cy="12" r="1.3" fill="{fg}"'
    ' stroke="none"/>',
    "error": '<path d="M12 4 L21 19.5 H3 Z"/><path d="M12 10 V14" stroke="{accent}"/>'
    '<circle cx="12" cy="16.8" r="1" fill="{accent}" stroke="none"/>',
    "expand": '<path d="M10 4 H4 V20 H20 V14"/><path d="M14 4 H20 V10 M20 4 L11 13" stroke="{accent}"/>',
    "export": '<path d="M8 9 H5 V20 H19 V9 H16"/><path d="M12 15 V3 M8.5 6.5 L12 3 L15.5 6.5" stroke="{accent}"/>',
    "import": '<path d="M8 9 H5 V20 H19 V9 H16"/><path d="M12 3 V15 M8.5 11.5 L12 15 L15.5 11.5" stroke="{accent}"/>',
    "refresh": '<path d="M19 12 A7 7 0 1 1 16.9 7"/><path d="M17.5 3 V7.5 H13" stroke="{accent}"/>',
    "reset": '<path d="M5 12 A7 7 0 1 0 7.1 7"/><path d="M6.5 3 V7.5 H11" stroke="{accent}"/>',
    "show-in-finder": '<path d="M3 7 V18 H13"/><path d="M3 7 H9 L11 9 H19 V11"/><circle cx="16" cy="15" r="3"'
    ' stroke="{accent}"/><path d="M18.2 17.2 L21 20" stroke="{accent}"/>',
    "left-panel": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M9 5 V19"/>'
    '<path d="M5.5 8.5 H6.5 M5.5 11 H6.5" stroke="{accent}"/>',
    "right-panel": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M15 5 V19"/>'
    '<path d="M17.5 8.5 H18.5 M17.5 11 H18.5" stroke="{accent}"/>',
    "forward": '<path d="M9 5 L16 12 L9 19"/>',
    "back": '<path d="M15 5 L8 12 L15 19"/>',
    "checkmark": '<path d="M5 12.5 L10 17.5 L19 7" stroke-width="2.2"/>',
    "status": '<circle cx="12" cy="12" r="6" fill="{status}" stroke="{fg}" stroke-width="1.5"/>',
}

# Stepper halves on a 20 × 12 grid.
STEPPER_GLYPHS = {
    "stepper-up": '<path d="M6 8 L10 4 L14 8"/>',
    "stepper-down": '<path d="M6 4 L10 8 L14 4"/>',
}

HEADER = '<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n'
STROKE = '<g fill="none" stroke="{fg}" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">'


def glyph_svg(name, size, variant, grid=24, glyphs=G):
    colours = VARIANTS[variant]
    body = glyphs[name].format(**colours)
    return (
        HEADER.format(w=size[0], h=size[1], vb=f"0 0 {grid if grid else size[0]} {grid if grid else size[1]}")
        + STROKE.format(**colours)
        + body
        + "</g>\n</svg>\n"
    )


def stepper_svg(name, variant):
    colours = VARIANTS[variant]
    return (
        HEADER.format(w=20, h=12, vb="0 0 20 12")
        + STROKE.format(**colours)
        + STEPPER_GLYPHS[name].format(**colours)
        + "</g>\n</svg>\n"
    )


def inner(name, variant, x, y, scale):
    colours = VARIANTS[variant]
    return (
        f'<g transform="translate({x} {y}) scale({scale})">'
        + STROKE.format(**colours).replace('stroke-width="1.5"', 'stroke-width="1.3"')
        + G[name].format(**colours)
        + "</g></g>"
    )


def tile_svg(name, variant):
    """An application icon: a rounded tile holding a glyph."""
    return (
        HEADER.format(w=64, h=64, vb="0 0 64 64")
        + f'<rect x="6" y="6" width="52" height="52" rx="12" fill="{TILE}" stroke="{TILE_EDGE}" stroke-width="1.5"/>'
        + inner(name, variant, 14, 14, 1.5)
        + "\n</svg>\n"
    )


def document_svg(name, variant):
    """A document icon: a page with a folded corner holding a glyph."""
    fg = VARIANTS[variant]["fg"]
    return (
        HEADER.format(w=64, h=64, vb="0 0 64 64")
        + f'<path d="M14 5 H40 L52 17 V59 H14 Z" fill="{TILE}" stroke="{fg}" stroke-width="1.5" stroke-linejoin="round"/>'
        + f'<path d="M40 5 V17 H52" fill="none" stroke="{fg}" stroke-width="1.5" stroke-linejoin="round"/>'
        + inner(name, variant, 18, 24, 1.25)
        + "\n</svg>\n"
    )


def folder_svg(name, variant, dashed=False):
    fg = VARIANTS[variant]["fg"]
    accent = VARIANTS[variant]["accent"]
    dash = ' stroke-dasharray="4 3"' if dashed else ""
    fill = "none" if dashed else TILE
    extra = inner(name, variant, 20, 26, 1.0) if name else ""
    return (
        HEADER.format(w=64, h=64, vb="0 0 64 64")
        + f'<path d="M6 14 H24 L29 19 H58 V54 H6 Z" fill="{fill}" stroke="{fg}" stroke-width="1.5"'
        f' stroke-linejoin="round"{dash}/>'
        + (f'<path d="M6 24 H58" stroke="{accent}" stroke-width="1.5"{dash}/>' if not dashed else "")
        + extra
        + "\n</svg>\n"
    )


def background_svg():
    lines = "".join(f'<path d="M0 {y} H400" stroke="#FFFFFF" stroke-opacity="0.035"/>' for y in range(20, 240, 20))
    wave = " ".join(
        f"M{x} {120 - h} V{120 + h}"
        for x, h in zip(range(12, 400, 8), [((i * 37) % 23) + 4 for i in range(60)])
    )
    return (
        HEADER.format(w=400, h=240, vb="0 0 400 240")
        + '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
        + f'<stop offset="0" stop-color="#202020"/><stop offset="1" stop-color="{GROUND}"/></linearGradient></defs>'
        + '<rect width="400" height="240" fill="url(#g)"/>'
        + lines
        + f'<path d="{wave}" stroke="{PRIMARY}" stroke-opacity="0.12" stroke-width="3" stroke-linecap="round"/>'
        + "\n</svg>\n"
    )


def glyph(name, size, variant="normal"):
    return lambda: glyph_svg(name, size, variant)


def pair(normal_name, active_name, glyph_name, size, second="active"):
    return [(normal_name, glyph(glyph_name, size)), (active_name, glyph(glyph_name, size, second))]


RESOURCES = []

# Transport: every pressed twin is the base name with "-active".
for base, g in [
    ("transport-forward", "fast-forward"),
    ("transport-favorite", "star"),
    ("transport-link", "link"),
    ("transport-loop", "loop"),
    ("transport-mtc-external-sync", "clock-sync"),
    ("transport-next-marker", "next-marker"),
    ("transport-play", "play"),
    ("preview", "eye"),
    ("transport-previous-marker", "previous-marker"),
    ("transport-record", "record"),
    ("transport-rewind", "rewind"),
    ("transport-slip-tool", "slip"),
    ("transport-step-back", "step-back"),
    ("transport-step-forward", "step-forward"),
    ("transport-go-to-beginning", "to-beginning"),
    ("transport-go-to-end", "to-end"),
]:
    RESOURCES += pair(base, base + "-active", g, REGULAR)
RESOURCES += pair("SyncLock", "SyncLock_Off", "sync-lock", REGULAR, "disabled")

# The panel's own buttons and drag-out items.
RESOURCES += [("FCPCorvelBackground2-cropped", background_svg)]
RESOURCES += pair("BounceIcon_Off", "BounceIcon_Drag", "waveform-out", LARGE)
RESOURCES += [("FCP_Button_Clear", glyph("clear", REGULAR))]
RESOURCES += pair("ImportProjectIcon_Off", "ImportProjectIcon_On", "import-project", LARGE)
RESOURCES += pair("FCP_Button_Lock", "FCP_Button_Lock_Down", "lock", REGULAR)
RESOURCES += pair("reconform", "reconform-active", "reconform", LARGE)
RESOURCES += [("FCP_Button_Reload", glyph("reload", REGULAR)), ("FCP_Button_Replace", glyph("replace", REGULAR))]
RESOURCES += pair("FCP_Button_Search", "FCP_Button_Search_Down", "search", REGULAR)
RESOURCES += [("FCP_Button_SetInPoint", glyph("set-in", REGULAR)), ("FCP_Button_SetOutPoint", glyph("set-out", REGULAR))]
RESOURCES += pair("FCP_Button_Triggers", "FCP_Button_Triggers_Down", "pads", REGULAR)

# Logo.
RESOURCES += pair("muv-app", "muv-app-disabled", "logo", LARGE, "disabled")

# Other applications and services.
RESOURCES += [("MUVSoundsAppIcon", lambda: tile_svg("note", "normal"))]
RESOURCES += pair("muvsounds_bw", "muvsounds_color", "note-circle", LARGE)
RESOURCES[-2] = ("muvsounds_bw", glyph("note-circle", LARGE, "mono"))
RESOURCES[-1] = ("muvsounds_color", glyph("note-circle", LARGE, "normal"))
RESOURCES += [("FrameIOApplication", lambda: tile_svg("frame-play", "normal"))]
RESOURCES += [("FrameIOVersionStack", glyph("version-stack", LARGE))]
EXPORTS = [
    ("FinalCut", "clapper"),
    ("Premiere", "film"),
    ("Resolve", "wheels"),
    ("Audition", "waveform"),
    ("Logic", "faders"),
    ("MediaComposer", "reel"),
    ("ProTools", "meters"),
    ("StudioOne", "one"),
]
for host, g in EXPORTS:
    RESOURCES.append((f"Export_{host}", (lambda g=g: tile_svg(g, "normal"))))
RESOURCES += [
    ("Export_FinalCut_16x16", glyph("clapper", SMALL)),
    ("Export_Premiere_16x16", glyph("film", SMALL)),
    ("Export_Premiere_Off_16x16", glyph("film", SMALL, "disabled")),
    ("Export_Resolve_16x16", glyph("wheels", SMALL)),
    ("epidemicsound_color", glyph("wave-circle", LARGE)),
]

# Document types, files and folders.
for member, g in [
    ("muvLibrary", "books"),
    ("muvAudio", "waveform"),
    ("muvClip", "film"),
    ("muvIndex", "list"),
    ("muvPlaylist", "playlist"),
    ("muvStack", "stack"),
    ("muvTags", "tag"),
    ("muvTriggers", "pads"),
]:
    RESOURCES.append((f"MUV2_{member}", (lambda g=g: document_svg(g, "normal"))))
RESOURCES += [
    ("GenericDocumentIcon", lambda: document_svg("text-lines", "normal")),
    ("GenericApplicationIcon", lambda: tile_svg("app-grid", "normal")),
    ("ClippingText_16x16", glyph("clipping", SMALL)),
    ("MUV2_folder", lambda: folder_svg(None, "normal")),
    ("empty-folder", lambda: folder_svg(None, "normal", dashed=True)),
    ("MUV2_taggedFolder", lambda: folder_svg("tag", "normal")),
]

# Small action buttons: "-active" twins.
for base, g in [
    ("action-audio", "speaker"),
    ("checkbox", "checkbox"),
    ("close-button", "clear"),
    ("error", "error"),
    ("expand-panel", "expand"),
    ("export-panel", "export"),
    ("import-panel", "import"),
    ("refresh", "refresh"),
    ("reset", "reset"),
    ("show-in-finder", "show-in-finder"),
]:
    RESOURCES += pair(base, base + "-active", g, SMALL)
RESOURCES += pair("contextualActions", "contextualActionsActive", "dots", SMALL)
for base in ("stepper-up", "stepper-down"):
    RESOURCES += [
        (base, (lambda b=base: stepper_svg(b, "normal"))),
        (base + "-active", (lambda b=base: stepper_svg(b, "active"))),
    ]

# Library navigation, menus, the window toolbar and the connection status.
RESOURCES += pair("replace", "replace-active", "replace", REGULAR)
RESOURCES += pair("search", "search-active", "search", REGULAR)
RESOURCES += [("menu-checked", glyph("checkmark", SMALL))]
RESOURCES += pair("left-panel", "left-panel-active", "left-panel", SMALL)
RESOURCES += pair("right-panel", "right-panel-active", "right-panel", SMALL)
RESOURCES += [("forward", glyph("forward", SMALL)), ("back", glyph("back", SMALL))]
RESOURCES += [
    ("Connection_Status_On", glyph("status", SMALL, "active")),
    ("Connection_Status_Off", glyph("status", SMALL, "normal")),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "Packages", "MUVIcon", "Resources")
    os.makedirs(out, exist_ok=True)
    names = [name for name, _ in RESOURCES]
    if len(names) != len(set(names)):
        sys.exit("a resource name is listed twice")
    for name, make in RESOURCES:
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(make())
    print(f"wrote {len(RESOURCES)} images to {out}")


if __name__ == "__main__":
    main()
