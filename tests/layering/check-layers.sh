#!/usr/bin/env bash
# Each layer may include only the layers before it; only app/ and the picture layer may use Qt.
set -u
top=$1
fail=0
layers="platform drive core transfer picture multigame menuindex app"
allowed() {  # folder -> folders it may include
  case $1 in
    platform) echo "platform" ;;
    drive) echo "platform drive" ;;
    core) echo "platform drive core" ;;
    transfer) echo "platform drive core transfer" ;;
    picture) echo "platform picture" ;;
    multigame) echo "platform drive core picture multigame" ;;
    menuindex) echo "menuindex" ;;
    app) echo "platform drive core transfer picture multigame app" ;;
  esac
}
for layer in $layers; do
  [ -d "$top/$layer" ] || continue
  ok=$(allowed $layer)
  while IFS= read -r file; do
    while IFS= read -r inc; do
      dir=${inc%%/*}
      case " $layers " in
        *" $dir "*)
          case " $ok " in *" $dir "*) ;; *) echo "$file includes $inc across the layers"; fail=1 ;; esac ;;
      esac
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    if [ "$layer" != app ] && [ "$layer" != picture ]; then
      if grep -En '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" >/dev/null; then
        echo "$file uses Qt outside the window and picture code"; fail=1
      fi
    fi
  done < <(find "$top/$layer" -name '*.h' -o -name '*.cpp')
done
# Inside the window layer: tabs, dialogs and progress windows are handed what they need and never
# reach into the shell that owns them.
for part in tabs dialogs progress; do
  [ -d "$top/app/$part" ] || continue
  while IFS= read -r file; do
    if grep -En '^[[:space:]]*#[[:space:]]*include[[:space:]]*"app/shell/' "$file" >/dev/null; then
      echo "$file includes the shell"; fail=1
    fi
  done < <(find "$top/app/$part" -name '*.h' -o -name '*.cpp')
done
[ $fail -eq 0 ] && echo "layers are kept"
exit $fail
