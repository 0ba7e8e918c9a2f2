# Binary files compiled into the engine library.
orbwell_embed(Orbwell ${PROJECT_SOURCE_DIR}/Orbwell/drawing/line.png orbwell_line_png)
