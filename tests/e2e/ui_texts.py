"""The program's own texts that the end-to-end tests look for, type into or
press: what its pages, buttons and message boxes show, and the log lines
several tests read."""

# The start-up page and its failures.
VERSION_LABEL = "版本:1.4"  # with the build's default version name
CHECKING_VERSION = "正在检查版本信息..."
SIGNING_IN = "正在登录..."
VERSION_FAILED = "检查更新失败，请下载最新版本！"
CONFIG_FAILED = "配置数据获取失败！"
FAVORITES_REFUSED = "无法在收藏夹中运行！"
UNDERSTOOD = "我知道了"

# The sign-in page.
ACCOUNT_HINT = "请输入您的账号"
CODE_HINT = "请输入验证码"
SEND_CODE = "发送验证码"
COUNTDOWN = "%ds"  # the code button while a new code must wait, with the seconds left

# The main page and its download.
START_DOWNLOAD = "开始下载"
DOWNLOADING = "正在下载"
GAME_TITLE = "Mir M韩服"
FIND_LAUNCHER = "查找游戏启动器"
NO_LAUNCHER = "未找到此启动器，无法继续安装"
FINISHED = "下载已结束！"
FILE_FAILED = "有文件下载失败，你可以等待全部下载结束后再次下载"
LIST_FAILED = "文件列表获取失败！"

# The account menu.
OFFICIAL_SITE = "官方网站"
SIGN_OUT = "退出登录"

# Closing, and the message boxes' usual buttons.
CLOSE_QUESTION = "确定退出盒子吗"
OK = "确定"
CANCEL = "取消"

# The self-update.
UPDATE_PROMPT = "发现新版本，请更新后使用！"
START_UPDATE = "开始更新"
QUIT = "退出程序"
UPDATE_FAILED = "更新失败，请去官网重新下载！"

# The log.
LOG_VERSION = "当前版本："  # the first line ends with it and the version code
LOG_BAD_SIGNATURE = "未启动：签名与文件不符"
LOG_UNSIGNED = "未启动：没有签名"
