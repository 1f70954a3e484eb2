# The kinds of file the player opens, named once. Each row: the kind (what
# the first bytes of such a file show, media_contents.cpp), its media types
# (the one its contents are reported as first), its extensions. The menu
# entry offers every media type here and the playlists' below; the media
# controls report them; the command line, drops, folders, a second start's
# hand-over and the media controls' OpenUri take files of them. The Add
# dialog keeps a filter of its own (media_files.h).
set(ORVANE_MEDIA_FORMATS
  "mpeg-layer3 audio/mpeg mp3,mpga"
  "mpeg-layer2 audio/x-mp2,audio/mp2 mp2"
  "wave audio/x-wav wav"
  "avi video/x-msvideo avi"
  "flac audio/flac flac"
  "ogg-vorbis audio/x-vorbis+ogg,audio/ogg ogg,oga"
  "ogg-opus audio/x-opus+ogg opus"
  "mp4 audio/mp4,video/mp4 m4a,mp4,m4v"
  "adts audio/aac aac"
  "asf audio/x-ms-wma wma"
  "aiff audio/x-aiff aiff,aif"
  "wavpack audio/x-wavpack wv"
  "matroska audio/x-matroska,video/webm mka,webm"
)
set(ORVANE_MEDIA_TYPES)
set(ORVANE_MEDIA_FORMAT_ROWS)
foreach(row ${ORVANE_MEDIA_FORMATS})
  string(REPLACE " " ";" fields "${row}")
  list(GET fields 0 kind)
  list(GET fields 1 types)
  list(GET fields 2 extensions)
  string(REPLACE "," ";" type_list "${types}")
  list(APPEND ORVANE_MEDIA_TYPES ${type_list})
  string(REPLACE "," " " types "${types}")
  string(REPLACE "," " " extensions "${extensions}")
  string(APPEND ORVANE_MEDIA_FORMAT_ROWS "    {\"${kind}\", \"${types}\", \"${extensions}\"},\n")
endforeach()
set(ORVANE_PLAYLIST_TYPES
  audio/x-mpegurl
  audio/x-scpls
  application/xspf+xml
)
