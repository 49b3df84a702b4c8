# Copies the hand-written man page IN to OUT with @VERSION@ filled in.
configure_file("${IN}" "${OUT}" @ONLY)
