#!/usr/bin/env bash
# Each layer may include only the layers before it; only app/ and the picture layer may use Qt.
set -u
top=$1
fail=0
allowed() {  # folder -> folders it may include
  case $1 in
    platform) echo "platform" ;;
    drive) echo "platform drive" ;;
    core) echo "platform drive core" ;;
    transfer) echo "platform drive core transfer" ;;
    multigame) echo "platform drive core multigame" ;;
    menuindex) echo "menuindex" ;;
    app) echo "platform drive core transfer multigame app" ;;
  esac
}
for layer in platform drive core transfer multigame menuindex app; do
  [ -d "$top/$layer" ] || continue
  ok=$(allowed $layer)
  while IFS= read -r file; do
    while IFS= read -r inc; do
      dir=${inc%%/*}
      case " platform drive core transfer multigame menuindex app " in
        *" $dir "*)
          case " $ok " in *" $dir "*) ;; *) echo "$file includes $inc across the layers"; fail=1 ;; esac ;;
      esac
      # The picture layer sits below the rest of multigame: it may use only the platform and itself.
      if [[ "$file" == "$top/multigame/picture/"* ]]; then
        case $dir in
          platform | drive | core | transfer | multigame | menuindex | app)
            [[ $inc == platform/* || $inc == multigame/picture/* ]] ||
              { echo "$file includes $inc above the picture layer"; fail=1; } ;;
        esac
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    if [ "$layer" != app ] && [[ "$file" != "$top/multigame/picture/"* ]]; then
      if grep -En '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" >/dev/null; then
        echo "$file uses Qt outside the window and picture code"; fail=1
      fi
    fi
  done < <(find "$top/$layer" -name '*.h' -o -name '*.cpp')
done
[ $fail -eq 0 ] && echo "layers are kept"
exit $fail
