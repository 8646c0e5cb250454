# The square of the icons' chart (icon.keys) the icons are cut from: X Y SIDE in the 640 x 400
# picture; the desktop's icons (CMakeLists.txt here) and the page's (web/) alike.
set(ICON_SQUARE 160 24 256)
