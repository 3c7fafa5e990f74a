# Sourced by scripts/demo and scripts/bench-start: lays out the launcher's folder from demo/.
#   demo_layout <source root> <build folder> <target folder> <packet server port> [--no-update]
demo_layout() {
  local src="$1" build="$2" dest="$3" port="$4" option="${5:-}"
  rm -rf "$dest"
  mkdir -p "$dest"
  cp "$build/loader/Loader.exe" "$dest/"
  cp "$build/tests/peers/game_standin.exe" "$dest/DemoGame.exe"
  sed "s/@PORT@/$port/" "$src/demo/UpdateConfig.ini" | sed 's/$/\r/' >"$dest/UpdateConfig.ini"
  iconv -f UTF-8 -t GBK "$src/demo/FontConfig.utf8.ini" | sed 's/$/\r/' >"$dest/FontConfig.ini"
  cp "$src/demo/game_client_config.xml" "$src/demo/DistributeID.dat" "$dest/"
  if [ "$option" != "--no-update" ]; then
    cp "$build/tests/peers/pellmark/Pellmark.dll" "$dest/"
    cp "$src/demo/pellmark-script.txt" "$dest/"
    python3 "$src/demo/make-skin.py" "$dest" --update-without-click
  else
    python3 "$src/demo/make-skin.py" "$dest"
  fi
}
