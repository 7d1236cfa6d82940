#!/usr/bin/env python3
"""Writes the catalogue's SVG images into Packages/MUVIcon/Resources and the kit's transport icons
into Packages/QRVKIcon/Resources.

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
LIGHT_TEXT = "#3C3C42"  # text on the light appearance
LIGHT_ON = "#D9822B"  # primaryColor darkened to read on a light ground

# Colour roles a glyph uses: fg (lines), accent (details), mark (drawn only when active).
VARIANTS = {
    "normal": {"fg": TEXT, "accent": PRIMARY, "mark": "none", "status": DISABLED},
    "active": {"fg": HIGHLIGHT, "accent": HIGHLIGHT, "mark": HIGHLIGHT, "status": GREEN},
    "disabled": {"fg": DISABLED, "accent": DISABLED, "mark": "none", "status": DISABLED},
    "mono": {"fg": TEXT, "accent": TEXT, "mark": "none", "status": TEXT},
    # A button held down: the primary colour, a step short of the highlight of an active one.
    "pressed": {"fg": PRIMARY, "accent": HIGHLIGHT, "mark": HIGHLIGHT, "status": GREEN},
    # The light appearance: dark lines, the on state in the primary colour.
    "light": {"fg": LIGHT_TEXT, "accent": LIGHT_TEXT, "mark": "none", "status": LIGHT_TEXT},
    "light-on": {"fg": LIGHT_ON, "accent": LIGHT_ON, "mark": LIGHT_ON, "status": LIGHT_ON},
}

# Size classes in points (width, height).
SMALL, STEPPER, REGULAR, LARGE, ICON, BACKGROUND = (16, 16), (20, 12), (24, 24), (32, 32), (64, 64), (400, 240)
MEDIUM, BIG_ICON, SPLASH, SWITCH, HANDLE, PROVIDER = (20, 20), (128, 128), (480, 300), (32, 18), (12, 16), (96, 24)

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

# Glyphs of the editor, the start window, the library browser and the widget library.
G.update(
    {
        "views": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 10 H21 M10 10 V19"/>'
        '<path d="M6 7.5 H8" stroke="{accent}"/>',
        "detach": '<rect x="3" y="9" width="11" height="11" rx="1.5"/><path d="M14 4 H20 V10 M20 4 L12 12"'
        ' stroke="{accent}"/>',
        "dock": '<rect x="3" y="9" width="18" height="11" rx="1.5"/><path d="M12 3 V14 M8.5 10.5 L12 14 L15.5 10.5"'
        ' stroke="{accent}"/>',
        "detach-window": '<rect x="3" y="3" width="13" height="11" rx="1.5"/><rect x="8" y="10" width="13" height="11"'
        ' rx="1.5" stroke="{accent}"/>',
        "dock-window": '<rect x="3" y="4" width="18" height="16" rx="1.5"/><path d="M3 14 H21"/>'
        '<path d="M6 17 H18" stroke="{accent}"/>',
        "folder": '<path d="M3 6 H9 L11 8 H21 V19 H3 Z"/><path d="M3 11 H21" stroke="{accent}"/>',
        "folder-solid": '<path d="M3 6 H9 L11 8 H21 V19 H3 Z" fill="{fg}"/><path d="M3 11 H21" stroke="{accent}"/>',
        "split": '<path d="M3 12 H9"/><path d="M9 12 C12 12 12 6 16 6 H21 M9 12 H21 M9 12 C12 12 12 18 16 18 H21"'
        ' stroke="{accent}"/>',
        "element": '<path d="M12 3 L20 7.5 V16.5 L12 21 L4 16.5 V7.5 Z"/><path d="M4 7.5 L12 12 L20 7.5 M12 12 V21"'
        ' stroke="{accent}"/>',
        "element-plus": '<path d="M10 4 L17 8 V16 L10 20 L3 16 V8 Z"/><path d="M3 8 L10 12 L17 8 M10 12 V20"/>'
        '<path d="M19 2 V8 M16 5 H22" stroke="{accent}"/>',
        "bookmark": '<path d="M6 3.5 H18 V20.5 L12 16 L6 20.5 Z"/><path d="M9 8 H15" stroke="{accent}"/>',
        "download": '<path d="M12 3 V15 M7.5 10.5 L12 15 L16.5 10.5" stroke="{accent}"/><path d="M4 17 V20 H20 V17"/>',
        "pencil": '<path d="M15.5 4 L20 8.5 L9 19.5 H4.5 V15 Z"/><path d="M13 6.5 L17.5 11" stroke="{accent}"/>',
        "minus": '<circle cx="12" cy="12" r="8.5"/><path d="M8 12 H16" stroke="{accent}"/>',
        "plus": '<path d="M12 5 V19 M5 12 H19" stroke="{accent}" stroke-width="2"/>',
        "plus-circle": '<circle cx="12" cy="12" r="8.5"/><path d="M12 8 V16 M8 12 H16" stroke="{accent}"/>',
        "sliders": '<path d="M4 8 H20 M4 16 H20"/><circle cx="9" cy="8" r="2" fill="{accent}" stroke="{accent}"/>'
        '<circle cx="15" cy="16" r="2" fill="{accent}" stroke="{accent}"/>',
        "reveal": '<circle cx="12" cy="12" r="8.5"/><path d="M8 12 H16 M12.5 8.5 L16 12 L12.5 15.5" stroke="{accent}"/>',
        "check-circle": '<circle cx="12" cy="12" r="8.5"/><path d="M8 12.5 L11 15.5 L16.5 9" stroke="{accent}"/>',
        "check-circle-solid": '<circle cx="12" cy="12" r="8.5" fill="{accent}" stroke="{accent}"/>'
        '<path d="M8 12.5 L11 15.5 L16.5 9" stroke="#161616" stroke-width="2"/>',
        "send": '<path d="M4 18 H20 M4 21 H14"/><path d="M12 3 V14 M8.5 10.5 L12 14 L15.5 10.5" stroke="{accent}"/>',
        "send-round": '<circle cx="12" cy="12" r="9"/><path d="M7 16.5 H17"/>'
        '<path d="M12 6 V13.5 M9.5 11 L12 13.5 L14.5 11" stroke="{accent}"/>',
        "gear": '<circle cx="12" cy="12" r="3" stroke="{accent}"/><path d="M12 3 V6 M12 18 V21 M3 12 H6 M18 12 H21'
        ' M5.6 5.6 L7.8 7.8 M16.2 16.2 L18.4 18.4 M5.6 18.4 L7.8 16.2 M16.2 7.8 L18.4 5.6"/>'
        '<circle cx="12" cy="12" r="6"/>',
        "swap": '<path d="M4 8 H19 M15.5 4.5 L19 8 L15.5 11.5"/><path d="M20 16 H5 M8.5 12.5 L5 16 L8.5 19.5"'
        ' stroke="{accent}"/>',
        "zoom-h": '<path d="M4 6 V18 M20 6 V18"/><path d="M7 12 H17 M9.5 9.5 L7 12 L9.5 14.5 M14.5 9.5 L17 12'
        ' L14.5 14.5" stroke="{accent}"/>',
        "zoom-v": '<path d="M6 4 H18 M6 20 H18"/><path d="M12 7 V17 M9.5 9.5 L12 7 L14.5 9.5 M9.5 14.5 L12 17'
        ' L14.5 14.5" stroke="{accent}"/>',
        "scissors": '<circle cx="7" cy="17" r="2.8"/><circle cx="17" cy="17" r="2.8"/>'
        '<path d="M8.8 15 L17 4 M15.2 15 L7 4" stroke="{accent}"/>',
        "capture": '<path d="M4 9 V4 H9 M15 4 H20 V9 M20 15 V20 H15 M9 20 H4 V15"/>'
        '<circle cx="12" cy="12" r="3" fill="{accent}" stroke="{accent}"/>',
        "similar": '<path d="M3 9 H5 M7 6 V12 M10 4 V14 M13 7 V11"/><path d="M11 15 H13 M15 12 V18 M18 10 V20 M21 13'
        ' V17" stroke="{accent}"/>',
        "import-video": '<rect x="3.5" y="8" width="13" height="12" rx="1.5"/><path d="M16.5 12 L21 9.5 V18.5 L16.5 16"/>'
        '<path d="M10 2 V12 M7 9 L10 12 L13 9" stroke="{accent}"/>',
        "trigger-audio": '<rect x="4" y="4" width="16" height="16" rx="3"/><path d="M7 12 H8.5 M10 9 V15 M12.5 7 V17'
        ' M15 10 V14 M17 12 H17.5" stroke="{accent}"/>',
        "zoom": '<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15 L20 20"/><path d="M10.5 8 V13 M8 10.5 H13"'
        ' stroke="{accent}"/>',
        "books-plus": '<rect x="3" y="5" width="4" height="14" rx="1"/><rect x="8.5" y="5" width="4" height="14" rx="1"/>'
        '<path d="M18 8 V16 M14 12 H22" stroke="{accent}"/>',
        "search-options": '<circle cx="10" cy="10" r="5.5"/><path d="M14 14 L18 18"/>'
        '<path d="M16 6 L18.5 8.5 L21 6" stroke="{accent}"/>',
        "keyboard": '<rect x="2.5" y="6" width="19" height="12" rx="1.5"/><path d="M7 6 V13 M12 6 V13 M17 6 V13"/>'
        '<path d="M5.5 6 V11 H8.5 V6 M15.5 6 V11 H18.5 V6" fill="{accent}" stroke="{accent}"/>',
        "midi": '<circle cx="12" cy="12" r="8.5"/><path d="M10.5 19.5 V17.5 H13.5 V19.5"/>'
        '<g fill="{accent}" stroke="none"><circle cx="7.5" cy="12" r="1.1"/><circle cx="16.5" cy="12" r="1.1"/>'
        '<circle cx="8.8" cy="8.8" r="1.1"/><circle cx="15.2" cy="8.8" r="1.1"/><circle cx="12" cy="7.5" r="1.1"/></g>',
        "plug-unit": '<rect x="4" y="4" width="16" height="16" rx="2"/><circle cx="9" cy="10" r="2.5"/>'
        '<circle cx="15" cy="10" r="2.5"/><path d="M9 10 L10 8.5 M15 10 L16 8.5 M7 16 H17" stroke="{accent}"/>',
        "browser": '<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M3 8 H21 M9 8 V20"/>'
        '<path d="M5 5.9 H5.5 M7 5.9 H7.5 M12 12 H18 M12 15 H16" stroke="{accent}"/>',
        "globe": '<circle cx="12" cy="12" r="8.5"/><ellipse cx="12" cy="12" rx="3.5" ry="8.5" stroke="{accent}"/>'
        '<path d="M3.5 12 H20.5 M5 7.5 H19 M5 16.5 H19"/>',
        "grid": '<rect x="4" y="4" width="16" height="16" rx="1"/><path d="M9.3 4 V20 M14.7 4 V20 M4 9.3 H20 M4 14.7'
        ' H20"/><rect x="9.3" y="9.3" width="5.4" height="5.4" fill="{accent}" stroke="{accent}"/>',
        "mic": '<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M6 11 A6 6 0 0 0 18 11 M12 17 V21 M9 21 H15"'
        ' stroke="{accent}"/>',
        "time-stretch": '<path d="M3 5 V19 M21 5 V19"/><path d="M6 12 H18 M8.5 9.5 L6 12 L8.5 14.5 M15.5 9.5 L18 12'
        ' L15.5 14.5" stroke="{accent}"/><path d="M10 6 H14 M10 18 H14"/>',
        "trash": '<path d="M4 7 H20 M9 7 V4.5 H15 V7"/><path d="M6 7 L7 20 H17 L18 7"/>'
        '<path d="M10 10.5 V16.5 M14 10.5 V16.5" stroke="{accent}"/>',
        "cursor-arrow": '<path d="M5 3 V17 L8.5 13.5 L11 19 L13 18 L10.5 12.5 H15 Z" fill="{fg}" stroke="#161616"'
        ' stroke-width="1"/><path d="M16 16 H21 M16 19 H21" stroke="{accent}"/>',
        "fade": '<path d="M3 19 L21 5 V19 Z" stroke="{accent}"/><path d="M3 19 H21"/>',
        "snapcut": '<path d="M12 3 V21" stroke="{accent}"/><path d="M4 8 H9 V16 H4 M20 8 H15 V16 H20"/>',
        "book": '<path d="M12 6 C9 4 6 4 3.5 5 V19 C6 18 9 18 12 20 C15 18 18 18 20.5 19 V5 C18 4 15 4 12 6 Z"/>'
        '<path d="M12 6 V20" stroke="{accent}"/>',
        "project": '<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M6 9 H14 M9 13 H18 M6 17 H12"'
        ' stroke="{accent}" stroke-width="2"/>',
        "project-small": '<rect x="6" y="6" width="12" height="12" rx="1.5"/><path d="M8.5 10 H13.5 M10 14 H15.5"'
        ' stroke="{accent}" stroke-width="1.8"/>',
        "chat": '<path d="M4 5 H20 V16 H10 L6 20 V16 H4 Z"/><path d="M8 9.5 H16 M8 12.5 H13" stroke="{accent}"/>',
        "lifebuoy": '<circle cx="12" cy="12" r="8.5"/><circle cx="12" cy="12" r="3.5"/>'
        '<path d="M6 6 L9.5 9.5 M18 6 L14.5 9.5 M6 18 L9.5 14.5 M18 18 L14.5 14.5" stroke="{accent}"'
        ' stroke-width="2.5"/>',
        "user-check": '<circle cx="10" cy="8" r="3.5"/><path d="M3.5 20 C3.5 15 16.5 15 16.5 20"/>'
        '<path d="M15 9 L17 11 L21 6.5" stroke="{accent}"/>',
        "user": '<circle cx="12" cy="8" r="3.5"/><path d="M5 20 C5 14.5 19 14.5 19 20"/>'
        '<path d="M10.5 8 H13.5" stroke="{accent}"/>',
        "people": '<circle cx="8.5" cy="9" r="3"/><circle cx="16" cy="8" r="2.5" stroke="{accent}"/>'
        '<path d="M3 19 C3 14.5 14 14.5 14 19"/><path d="M14.5 13 C17.5 12.5 21 13.5 21 17" stroke="{accent}"/>',
        "editor-panel": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 14 H21"/>'
        '<path d="M6 16.5 H13" stroke="{accent}"/>',
        "metadata-panel": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M14 5 V19"/>'
        '<path d="M16.5 9 H18.5 M16.5 12 H18.5 M16.5 15 H18.5" stroke="{accent}"/>',
        "video-panel": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M10 9 L15 12 L10 15 Z"'
        ' stroke="{accent}"/>',
        "workspaces": '<rect x="7" y="3" width="14" height="11" rx="1.5"/><rect x="3" y="9" width="14" height="11" rx="1.5"'
        ' stroke="{accent}"/>',
        "note-plus": '<path d="M9 17 V6 L16 4.5 V9"/><circle cx="7" cy="17" r="2.2" fill="{fg}"/>'
        '<path d="M18 13 V21 M14 17 H22" stroke="{accent}"/>',
        "automix": '<path d="M6 4 V20 M12 4 V20 M18 4 V20"/><path d="M4 15 H8 M10 10 H14 M16 13 H20"'
        ' stroke="{accent}" stroke-width="2.5"/><path d="M3 7 C7 3 9 11 12 7 C15 3 17 11 21 7" stroke-width="1"/>',
        "autoscroll": '<path d="M4 7 H14 M4 12 H11 M4 17 H14"/><path d="M14 12 H21 M18 9 L21 12 L18 15"'
        ' stroke="{accent}"/>',
        "duration-link": '<rect x="2.5" y="6" width="19" height="12" rx="3"/><path d="M7 12 H17"/>'
        '<path d="M7 9 V15 M17 9 V15" stroke="{accent}"/>',
        "sliders-h": '<path d="M4 6 H20 M4 12 H20 M4 18 H20"/><path d="M8 4 V8 M15 10 V14 M10 16 V20"'
        ' stroke="{accent}" stroke-width="2.5"/>',
        "lock-open": '<rect x="6" y="11" width="12" height="9" rx="2"/><path d="M9 11 V8 A3 3 0 0 1 15 8"/>'
        '<circle cx="12" cy="15.5" r="1.2" fill="{accent}" stroke="none"/>',
        "metronome": '<path d="M9 3.5 H15 L19 20 H5 Z"/><path d="M5.8 16.5 H18.2"/><path d="M12 16 L16.5 6"'
        ' stroke="{accent}"/>',
        "metronome-mark": '<path d="M12 5 L18 17 H6 Z"/><path d="M12 17 V11" stroke="{accent}"/>'
        '<circle cx="12" cy="20" r="1" fill="{accent}" stroke="none"/>',
        "power": '<path d="M12 3.5 V11" stroke="{accent}"/><path d="M7.5 6.5 A7 7 0 1 0 16.5 6.5"/>',
        "quantize": '<path d="M4 4 V20 M9.3 4 V20 M14.7 4 V20 M20 4 V20" stroke-width="1"/>'
        '<rect x="4" y="7" width="5.3" height="3" fill="{accent}" stroke="{accent}"/>'
        '<rect x="9.3" y="14" width="5.4" height="3" fill="{accent}" stroke="{accent}"/>'
        '<rect x="14.7" y="10" width="5.3" height="3" fill="{fg}"/>',
        "sync-lock-time": '<path d="M4 4 H11 V10 L7.5 13 L4 10 Z"/><rect x="12" y="13" width="9" height="7" rx="1.5"'
        ' stroke="{accent}"/><path d="M14 13 V11 A2.5 2.5 0 0 1 19 11 V13" stroke="{accent}"/>'
        '<path d="M7.5 13 V21"/>',
        "tempo-stretch": '<path d="M9 20 L11 4 H13 L15 20 Z"/><path d="M3 12 H8 M16 12 H21 M5 10 L3 12 L5 14'
        ' M19 10 L21 12 L19 14" stroke="{accent}"/>',
        "automation": '<path d="M3 19 H21" stroke-width="1"/><path d="M3 15 L9 8 L15 12 L21 5" stroke="{accent}"/>'
        '<circle cx="9" cy="8" r="1.6" fill="{fg}"/><circle cx="15" cy="12" r="1.6" fill="{fg}"/>',
        "effects": '<circle cx="12" cy="12" r="7"/><path d="M12 12 L15.5 7.5" stroke="{accent}"/>'
        '<path d="M12 2.5 V4 M21.5 12 H20 M2.5 12 H4 M5.3 5.3 L6.3 6.3 M18.7 5.3 L17.7 6.3"/>',
        "channels-lr": '<circle cx="8" cy="12" r="5"/><circle cx="16" cy="12" r="5" stroke="{accent}"/>'
        '<path d="M10 4 L14 4 M12.5 2.5 L14 4 L12.5 5.5" stroke-width="1.2"/>',
        "channels-rl": '<circle cx="8" cy="12" r="5" stroke="{accent}"/><circle cx="16" cy="12" r="5"/>'
        '<path d="M14 4 L10 4 M11.5 2.5 L10 4 L11.5 5.5" stroke-width="1.2"/>',
        "channels-mono": '<circle cx="12" cy="12" r="6.5"/><circle cx="12" cy="12" r="2" fill="{accent}"'
        ' stroke="{accent}"/>',
        "snowflake": '<path d="M12 3 V21 M4.2 7.5 L19.8 16.5 M4.2 16.5 L19.8 7.5"/>'
        '<path d="M9.5 4.5 L12 7 L14.5 4.5 M9.5 19.5 L12 17 L14.5 19.5" stroke="{accent}"/>',
        "mute": '<path d="M4 9.5 H8 L12.5 6 V18 L8 14.5 H4 Z"/><path d="M15.5 9.5 L20.5 14.5 M20.5 9.5 L15.5 14.5"'
        ' stroke="{accent}"/>',
        "headphones": '<path d="M4 15 V12 A8 8 0 0 1 20 12 V15"/><rect x="3.5" y="14" width="4" height="6" rx="1.5"'
        ' stroke="{accent}"/><rect x="16.5" y="14" width="4" height="6" rx="1.5" stroke="{accent}"/>',
        "thumbnail": '<rect x="3" y="6" width="18" height="12" rx="1.5"/><path d="M9 6 V18 M15 6 V18"/>'
        '<path d="M4.5 15 L6 12.5 L7.5 15 M10.5 15 L12 11 L13.5 15" stroke="{accent}"/>',
        "transpose": '<path d="M7 19 V5 M4 8 L7 5 L10 8"/><path d="M17 5 V19 M14 16 L17 19 L20 16" stroke="{accent}"/>',
        "edit-start": '<path d="M5 4 V20"/><path d="M9 12 H20 M12.5 8.5 L9 12 L12.5 15.5" stroke="{accent}"/>',
        "edit-end": '<path d="M19 4 V20"/><path d="M15 12 H4 M11.5 8.5 L15 12 L11.5 15.5" stroke="{accent}"/>',
        "render": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M6 12 H7 M9 9 V15 M12 8 V16 M15 10 V14'
        ' M18 12 H18.5" stroke="{accent}"/>',
        "drum": '<ellipse cx="12" cy="10" rx="8" ry="3"/><path d="M4 10 V17 C4 19 20 19 20 17 V10"/>'
        '<path d="M7 3 L11 8 M17 3 L13 8" stroke="{accent}"/>',
        "note-quarter": '<path d="M14 18 V4" stroke="{accent}"/><ellipse cx="11" cy="18" rx="3.2" ry="2.3" fill="{fg}"/>',
        "note-16th": '<path d="M12 18 V4 L18 7 M12 8 L18 11" stroke="{accent}"/>'
        '<ellipse cx="9" cy="18" rx="3.2" ry="2.3" fill="{fg}"/>',
        "note-whole": '<ellipse cx="12" cy="12" rx="5.5" ry="3.8"/><ellipse cx="12" cy="12" rx="1.6" ry="3.2"'
        ' transform="rotate(-30 12 12)" stroke="{accent}"/>',
        "synth": '<rect x="3" y="4" width="18" height="16" rx="1.5"/><path d="M3 11 H21 M7.5 11 V20 M12 11 V20 M16.5 11'
        ' V20"/><path d="M6 7.5 H8 M11 7.5 H13 M16 7.5 H18" stroke="{accent}"/>',
        "marker-down": '<path d="M6 4 H18 V14 L12 20 L6 14 Z"/><path d="M9 8 H15" stroke="{accent}"/>',
        "marker-up": '<path d="M6 20 H18 V10 L12 4 L6 10 Z"/><path d="M9 16 H15" stroke="{accent}"/>',
        "flag-start": '<path d="M6 3 V21"/><path d="M6 4 H18 L15 8 L18 12 H6" stroke="{accent}"/>',
        "flag-end": '<path d="M18 3 V21"/><path d="M18 4 H6 L9 8 L6 12 H18" stroke="{accent}"/>',
        "sync-marker": '<path d="M6 4 H18 V14 L12 20 L6 14 Z"/><path d="M9 10 A3 3 0 0 1 15 10 M15 10 L13.8 8.6'
        ' M15 10 L16.4 8.8" stroke="{accent}"/>',
        "bolt": '<path d="M13 3 L5 13.5 H11.5 L10.5 21 L19 10 H12.5 Z"/><path d="M11.5 13.5 H13" stroke="{accent}"/>',
        "clock": '<circle cx="12" cy="12" r="8.5"/><path d="M12 7 V12 L15.5 14" stroke="{accent}"/>',
        "home": '<path d="M3.5 11 L12 4 L20.5 11"/><path d="M6 9.5 V20 H18 V9.5"/>'
        '<path d="M10 20 V14.5 H14 V20" stroke="{accent}"/>',
        "pack": '<path d="M4 8 L12 4 L20 8 V17 L12 21 L4 17 Z"/><path d="M4 8 L12 12 L20 8 M12 12 V21"/>'
        '<path d="M8 6 L16 10" stroke="{accent}"/>',
        "puzzle": '<path d="M5 8 H9 A2.5 2.5 0 1 1 14 8 H18 V12 A2.5 2.5 0 1 1 18 17 V20 H5 Z"/>'
        '<path d="M5 14 H9" stroke="{accent}"/>',
        "question": '<circle cx="12" cy="12" r="8.5"/><path d="M9.5 9.5 A2.5 2.5 0 1 1 12 12 V13.5" stroke="{accent}"/>'
        '<circle cx="12" cy="16.5" r="1" fill="{accent}" stroke="none"/>',
        "doc-plus": '<path d="M6 3 H14 L18 7 V21 H6 Z"/><path d="M14 3 V7 H18"/><path d="M12 10 V17 M8.5 13.5 H15.5"'
        ' stroke="{accent}"/>',
        "folder-open": '<path d="M3 19 V6 H9 L11 8 H19 V11"/><path d="M3 19 L6 11 H22 L19 19 Z" stroke="{accent}"/>',
        "burst": '<path d="M12 3 L13.8 8.5 L19.5 6.5 L15.8 11 L21 14 L15 14.5 L16 20.5 L12 16 L8 20.5 L9 14.5 L3 14 L8.2 11'
        ' L4.5 6.5 L10.2 8.5 Z"/><circle cx="12" cy="12" r="1.6" fill="{accent}" stroke="none"/>',
        "sparkle-wave": '<path d="M3 15 C6 9 9 9 12 15 C15 21 18 21 21 15"/><path d="M16 3 L17 6 L20 7 L17 8 L16 11'
        ' L15 8 L12 7 L15 6 Z" stroke="{accent}"/>',
        "pads-stack": '<rect x="7" y="3" width="14" height="14" rx="2"/><path d="M3 7 V21 H17"/>'
        '<path d="M10 6.5 H12 M16 6.5 H18 M10 13 H12 M16 13 H18" stroke="{accent}" stroke-width="2"/>',
        "play-circle": '<circle cx="12" cy="12" r="8.5"/><path d="M10 8.5 L15.5 12 L10 15.5 Z" stroke="{accent}"/>',
        "flow": '<circle cx="5.5" cy="6" r="2.5"/><circle cx="18.5" cy="12" r="2.5"/><circle cx="5.5" cy="18" r="2.5"/>'
        '<path d="M8 6 C13 6 11 12 16 12 M8 18 C13 18 11 12 16 12" stroke="{accent}"/>',
        "stems": '<path d="M3 6 H9 M3 12 H9 M3 18 H9" stroke="{accent}"/><path d="M11 4 V8 M13 5 V7 M15 3 V9 M11 10'
        ' V14 M13 11 V13 M15 9.5 V14.5 M11 16 V20 M13 17 V19 M15 15 V21 M17 17 V19 M19 16 V20"/>',
        "sparkle": '<path d="M10 3 L12 9 L18 11 L12 13 L10 19 L8 13 L2 11 L8 9 Z"/><path d="M18 3 L18.8 5.2 L21 6'
        ' L18.8 6.8 L18 9 L17.2 6.8 L15 6 L17.2 5.2 Z" stroke="{accent}"/>',
        "bridge": '<path d="M2 16 H22 M4 16 V20 M20 16 V20"/><path d="M2 10 C8 10 9 5 12 5 C15 5 16 10 22 10"'
        ' stroke="{accent}"/><path d="M7 9 V16 M12 5 V16 M17 9 V16"/>',
        "picture": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M4 17 L9 11 L13 15 L16 12 L20 16"'
        ' stroke="{accent}"/><circle cx="16" cy="8.5" r="1.5" fill="{fg}"/>',
        "store": '<path d="M4 9 L5.5 4 H18.5 L20 9 Z"/><path d="M5 9 V20 H19 V9"/><path d="M10 20 V14 H14 V20"/>'
        '<path d="M4 9 C4 11.5 8 11.5 8 9 C8 11.5 12 11.5 12 9 C12 11.5 16 11.5 16 9 C16 11.5 20 11.5 20 9"'
        ' stroke="{accent}"/>',
        "status-partial": '<circle cx="12" cy="12" r="6" fill="{accent}" stroke="{fg}" stroke-width="1.5"/>',
        "status-dot": '<circle cx="12" cy="12" r="5" fill="{accent}" stroke="none"/>',
        "padlock": '<rect x="5" y="10.5" width="14" height="10" rx="2.5"/><path d="M8 10.5 V7.5 A4 4 0 0 1 16 7.5 V10.5"'
        ' stroke="{accent}"/><path d="M12 14 V17" stroke-width="2"/>',
        "handle": '<path d="M4 2 H20 V14 L12 22 L4 14 Z" fill="{accent}" stroke="{accent}"/>',
    }
)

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


def tile_svg(name, variant, pixels=64):
    """An application icon: a rounded tile holding a glyph."""
    return (
        HEADER.format(w=pixels, h=pixels, vb="0 0 64 64")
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


def switch_svg(on, colour):
    """A sliding switch: a rounded track with its knob at the on or the off end."""
    knob = 23 if on else 9
    track = colour if on else TILE
    edge = colour if on else TILE_EDGE
    return (
        HEADER.format(w=32, h=18, vb="0 0 32 18")
        + f'<rect x="1" y="1" width="30" height="16" rx="8" fill="{track}" stroke="{edge}" stroke-width="1.5"/>'
        + f'<circle cx="{knob}" cy="9" r="6" fill="{TEXT if not on else GROUND}"/>'
        + "\n</svg>\n"
    )


def provider_svg():
    """The empty button that a stock-media provider's name and mark are drawn on."""
    return (
        HEADER.format(w=96, h=24, vb="0 0 96 24")
        + f'<rect x="0.75" y="0.75" width="94.5" height="22.5" rx="6" fill="{TILE}" stroke="{TILE_EDGE}"'
        ' stroke-width="1.5"/>'
        + "\n</svg>\n"
    )


# The splash pictures share one composition, each with its own light.
SPLASH_LIGHTS = ["#FAAE5D", "#97C90F", "#5DB8FA", "#E070C8", "#FFD281"]


def splash_svg(index, background_only=False):
    light = SPLASH_LIGHTS[index]
    bars = " ".join(
        f"M{x} {150 - h} V{150 + h}"
        for x, h in zip(range(20, 480, 10), [int(8 + 50 * abs(((i * 7 + index * 5) % 19) - 9) / 9) for i in range(46)])
    )
    logo = (
        ""
        if background_only
        else '<g transform="translate(204 54) scale(3)">'
        + STROKE.format(**VARIANTS["normal"]).replace("{accent}", light)
        + G["logo"].format(fg=TEXT, accent=light)
        + "</g></g>"
    )
    return (
        HEADER.format(w=480, h=300, vb="0 0 480 300")
        + f'<defs><radialGradient id="l" cx="0.5" cy="0.35" r="0.8"><stop offset="0" stop-color="{light}"'
        ' stop-opacity="0.28"/>'
        + f'<stop offset="1" stop-color="{GROUND}" stop-opacity="0"/></radialGradient></defs>'
        + f'<rect width="480" height="300" fill="{GROUND}"/><rect width="480" height="300" fill="url(#l)"/>'
        + f'<path d="{bars}" stroke="{light}" stroke-opacity="0.22" stroke-width="4" stroke-linecap="round"/>'
        + logo
        + "\n</svg>\n"
    )


def twins(table, size, suffix="-active", second="active"):
    """Each (resource, glyph) with its twin: the resource name followed by `suffix`."""
    result = []
    for base, g in table:
        result += pair(base, base + suffix, g, size, second)
    return result


# Menus.
RESOURCES += [
    ("menu-triggers-preset", glyph("pads", SMALL)),
    ("menu-views", glyph("views", SMALL)),
    ("menu-detach", glyph("detach", SMALL)),
    ("menu-dock", glyph("dock", SMALL)),
    ("menu-presets", glyph("sliders", SMALL)),
    ("menu-folder", glyph("folder", SMALL)),
    ("menu-folder-solid", glyph("folder-solid", SMALL)),
    ("menu-split-stems", glyph("split", SMALL)),
]
RESOURCES += pair("create-elements-16", "create-elements-16-active", "element-plus", SMALL)

# The rest of the small action buttons.
RESOURCES += [("back-active", glyph("back", SMALL, "active")), ("forward-active", glyph("forward", SMALL, "active"))]
RESOURCES += twins(
    [
        ("small-play", "play"),
        ("small-bookmark", "bookmark"),
        ("download-indicator", "download"),
        ("small-edit", "pencil"),
        ("loop-mini", "loop"),
        ("metadata-tag", "tag"),
        ("minus", "minus"),
        ("small-options", "sliders"),
        ("plus", "plus"),
        ("plus-circle", "plus-circle"),
        ("reveal", "reveal"),
        ("reveal-eye", "eye"),
        ("round-checkmark", "check-circle"),
        ("send-to-timeline", "send"),
        ("send-to-timeline-round", "send-round"),
        ("settings", "gear"),
        ("solid-round-checkmark", "check-circle-solid"),
        ("swap", "swap"),
        ("action-element", "element"),
        ("action-playlist", "playlist"),
        ("action-scissors", "scissors"),
        ("action-tags", "tag"),
        ("split-stems", "split"),
    ],
    SMALL,
)
RESOURCES += [
    ("zoom-horizontal", glyph("zoom-h", SMALL)),
    ("zoom-vertical", glyph("zoom-v", SMALL)),
    ("detach", glyph("detach-window", SMALL)),
    ("dock", glyph("dock-window", SMALL)),
]

# Members of the catalogue itself.
RESOURCES += twins(
    [
        ("capture-frame", "capture"),
        ("audio-similar", "similar"),
        ("trigger-audio", "trigger-audio"),
        ("preset-settings", "gear"),
        ("search-options", "search-options"),
        ("trigger-keyboard", "keyboard"),
        ("trigger-midi", "midi"),
        ("global", "globe"),
    ],
    REGULAR,
)
RESOURCES += pair("ExportContent", "ExportContentDown", "export", REGULAR)
RESOURCES += pair("import_video", "import_video_active", "import-video", REGULAR)
RESOURCES += pair("ImportContent_20x20", "ImportContentDown_20x20", "import", MEDIUM)
RESOURCES += pair("FileManager_20x20", "FileManagerDown_20x20", "folder", MEDIUM)
RESOURCES += [
    ("Connection_Status_Yellow", glyph("status-partial", SMALL)),
    ("zoom_icon", glyph("zoom", SMALL)),
    ("toggle-on-yellow", lambda: switch_svg(True, HIGHLIGHT)),
    ("toggle-on-green", lambda: switch_svg(True, GREEN)),
    ("toggle-off", lambda: switch_svg(False, TILE)),
    ("default-library", glyph("books", REGULAR)),
    ("library-item-status-active", glyph("status-dot", SMALL)),
    ("add-library", glyph("books-plus", REGULAR)),
    ("replace-dark", glyph("replace", REGULAR, "mono")),
    ("SplashWindowBackground_1x", lambda: splash_svg(0, background_only=True)),
    ("AudioUnit_128x128", lambda: tile_svg("plug-unit", "normal", 128)),
    ("AudioUnitIcon_32", glyph("plug-unit", LARGE)),
    ("CoreAudio_128x128", lambda: tile_svg("speaker", "normal", 128)),
    ("FinderIcon_32x32", glyph("browser", LARGE)),
    ("Grid_32x32", glyph("grid", LARGE)),
    ("Lock", glyph("padlock", LARGE)),
    ("MicrophoneIcon_32x32", glyph("mic", LARGE)),
    ("PencilIcon", glyph("pencil", LARGE)),
    ("PencilIcon_16x16", glyph("pencil", SMALL)),
    ("Button_Replace", glyph("replace", LARGE)),
    ("TimelinePositionViewHandle", lambda: glyph_svg("handle", HANDLE, "normal")),
    ("TimeStretchIcon", glyph("time-stretch", REGULAR)),
    ("TrashIcon_16x16", glyph("trash", SMALL)),
    ("VideoIcon_32x32", glyph("frame-play", LARGE)),
]

# The splash pictures.
for i in range(5):
    RESOURCES.append((f"muv-splash-0{i + 1}", (lambda i=i: splash_svg(i))))

# Tool cursors.
RESOURCES += [
    ("tools-cursor-arrow", glyph("cursor-arrow", REGULAR)),
    ("tools-cursor-fade", glyph("fade", REGULAR)),
    ("tools-cursor-cut", glyph("scissors", REGULAR)),
    ("tools-cursor-time-stretch", glyph("time-stretch", REGULAR)),
    ("tools-cursor-snapcut", glyph("snapcut", REGULAR)),
]

# Quick actions of the start window.
RESOURCES += twins(
    [
        ("film", "film"),
        ("manual", "book"),
        ("project", "project"),
        ("slack", "chat"),
        ("support", "lifebuoy"),
        ("user-checked", "user-check"),
    ],
    LARGE,
)
RESOURCES += [("project-small-active", glyph("project-small", LARGE, "active"))]

# The window toolbar.
RESOURCES += twins(
    [
        ("editor-panel", "editor-panel"),
        ("metadata-panel", "metadata-panel"),
        ("video-panel", "video-panel"),
        ("views-panel", "views"),
        ("workspaces-panel", "workspaces"),
    ],
    SMALL,
)
RESOURCES += pair("ToolbarLinkIcon", "ToolbarLinkIconDown", "link", SMALL)

# Editor controls.
RESOURCES += twins(
    [
        ("add-sound", "note-plus"),
        ("automix", "automix"),
        ("autoscroll", "autoscroll"),
        ("duration-link-background", "duration-link"),
        ("horizontal-sliders", "sliders-h"),
        ("list-icon", "list"),
        ("metronome", "metronome"),
        ("metronome-mark", "metronome-mark"),
        ("power", "power"),
        ("quantize-triggers", "quantize"),
        ("sync-markers-lock-time", "sync-lock-time"),
        ("tempo-stretch", "tempo-stretch"),
        ("vertical-sliders", "faders"),
    ],
    SMALL,
)
RESOURCES += [("lock-off", glyph("lock-open", SMALL)), ("lock-active", glyph("lock", SMALL, "active"))]

# Track headers: "-down" is held down, "-active" is switched on.
RESOURCES += twins(
    [
        ("track-automate", "automation"),
        ("track-freeze", "snowflake"),
        ("track-mute", "mute"),
        ("track-record", "record"),
        ("track-solo", "headphones"),
        ("track-thumbnail", "thumbnail"),
        ("track-waveform", "waveform"),
    ],
    SMALL,
    "-down",
    "pressed",
)
RESOURCES += [
    ("track-effects", glyph("effects", SMALL)),
    ("track-effects-active", glyph("effects", SMALL, "active")),
    ("track-effects-down", glyph("effects", SMALL, "pressed")),
    ("track-channels-LR", glyph("channels-lr", SMALL)),
    ("track-channels-mono", glyph("channels-mono", SMALL)),
    ("track-channels-RL", glyph("channels-rl", SMALL)),
    ("track-unlocked", glyph("lock-open", SMALL)),
    ("track-locked", glyph("lock", SMALL, "pressed")),
]

# The replace panel and the metronome: "_Down" twins.
RESOURCES += twins(
    [
        ("Button_Replace_Auto_Transpose", "transpose"),
        ("Button_Replace_Edit_End", "edit-end"),
        ("Button_Replace_Edit_Start", "edit-start"),
        ("Button_Replace_Lock", "lock"),
        ("Button_Replace_Render", "render"),
        ("Button_Replace_TimeStretch", "time-stretch"),
        ("Button_Metronome_Drums", "drum"),
        ("Button_NoteQuarter", "note-quarter"),
        ("Button_Note16th", "note-16th"),
        ("Button_Metronome_Synth", "synth"),
        ("Button_NoteWhole", "note-whole"),
    ],
    REGULAR,
    "_Down",
)

# Timeline markers.
RESOURCES += [
    ("Marker", glyph("marker-down", SMALL)),
    ("EndFlag5", glyph("flag-end", SMALL)),
    ("StartFlag5", glyph("flag-start", SMALL)),
    ("MarkerUp", glyph("marker-up", SMALL)),
]
RESOURCES += pair("sync-marker", "sync-marker-active", "sync-marker", SMALL)

# The start window: navigation (with "-active" twins) and actions.
RESOURCES += twins(
    [
        ("startup-actions", "bolt"),
        ("startup-recent", "clock"),
        ("startup-support", "lifebuoy"),
        ("startup-welcome", "home"),
    ],
    REGULAR,
)
for name, g in [
    ("account", "user"),
    ("community", "people"),
    ("demo-packs", "pack"),
    ("export-project", "export"),
    ("extensions", "puzzle"),
    ("faq", "question"),
    ("website", "globe"),
    ("import", "import"),
    ("import-video", "import-video"),
    ("manual", "book"),
    ("new-project", "doc-plus"),
    ("open-project", "folder-open"),
    ("playlists", "playlist"),
    ("sfx", "burst"),
    ("soundgen", "sparkle-wave"),
    ("sounds", "note"),
    ("supportAction", "chat"),
    ("trigger-pads", "pads"),
    ("trigger-sets", "pads-stack"),
    ("tutorials", "play-circle"),
    ("workflows", "flow"),
]:
    RESOURCES.append(("startup-" + name, glyph(g, LARGE)))

# The library browser: navigation, locations and stock media.
RESOURCES += twins(
    [
        ("muvsounds-library", "note-circle"),
        ("muvsounds-stems", "stems"),
        ("muvsounds-generate", "sparkle"),
        ("extensions", "puzzle"),
        ("home", "home"),
        ("media-bridge", "bridge"),
        ("playlists", "playlist"),
        ("pack-manager", "pack"),
        ("trigger-pads", "pads"),
        ("trigger-sets", "pads-stack"),
        ("help", "question"),
    ],
    REGULAR,
)
RESOURCES += [
    ("locations-muv", glyph("logo", SMALL)),
    ("locations-media", glyph("frame-play", SMALL)),
    ("locations-packs", glyph("pack", SMALL)),
]
RESOURCES += twins(
    [("Filter_Audio_Button", "waveform"), ("Filter_Image_Button", "picture"), ("Filter_Video_Button", "frame-play")],
    REGULAR,
    "_Down",
)
RESOURCES += [
    ("stockmedia_home_bw", glyph("store", REGULAR, "mono")),
    ("stockmedia_home_color", glyph("store", REGULAR, "normal")),
    ("stockmedia_add_bw", glyph("plus-circle", REGULAR, "mono")),
    ("stockmedia_add_color", glyph("plus-circle", REGULAR, "normal")),
    ("ProviderButtonTemplate", provider_svg),
]

# The kit's transport icons, in their own bundle: by appearance, off and on.
TRANSPORT_GLYPHS = {
    "auto-next": '<path d="M5 6 L13 12 L5 18 Z"/><path d="M17 6 V18"/><path d="M20 9 V15" stroke="{accent}"/>',
    "panel-minimize": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M8 10.5 L12 14 L16 10.5"'
    ' stroke="{accent}"/>',
    "panel-maximize": '<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M8 13.5 L12 10 L16 13.5"'
    ' stroke="{accent}"/>',
}
G.update(TRANSPORT_GLYPHS)
KIT_RESOURCES = []
for scheme, off, on in [("light", "light", "light-on"), ("dark", "mono", "active")]:
    names = [("play", "play"), ("rewind-all", "to-beginning"), ("loop", "loop")]
    if scheme == "dark":
        names.append(("auto-next", "auto-next"))
    for name, g in names:
        KIT_RESOURCES += [
            (f"{scheme}-transport-{name}-off", glyph(g, REGULAR, off)),
            (f"{scheme}-transport-{name}-on", glyph(g, REGULAR, on)),
        ]
KIT_RESOURCES += [
    ("horizontal-panel-minimize", glyph("panel-minimize", REGULAR, "mono")),
    ("horizontal-panel-maximize", glyph("panel-maximize", REGULAR, "active")),
]


def write(resources, folder):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "Packages", folder, "Resources")
    os.makedirs(out, exist_ok=True)
    names = [name for name, _ in resources]
    if len(names) != len(set(names)):
        sys.exit("a resource name is listed twice")
    for name, make in resources:
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(make())
    print(f"wrote {len(resources)} images to {out}")


def main():
    write(RESOURCES, "MUVIcon")
    write(KIT_RESOURCES, "QRVKIcon")


if __name__ == "__main__":
    main()
