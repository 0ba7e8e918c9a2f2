# The game's compiled-in images.
orbwell_embed(VortaneGame ${PROJECT_SOURCE_DIR}/src/images/MainAtlas.png vortane_main_atlas_png)
orbwell_embed(VortaneGame ${PROJECT_SOURCE_DIR}/src/images/TailImage.png vortane_tail_image_png)
orbwell_embed(VortaneGame ${PROJECT_SOURCE_DIR}/src/images/BackgroundBar.png vortane_background_bar_png)
