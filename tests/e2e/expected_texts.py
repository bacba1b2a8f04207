"""Texts the program must produce, typed out once for every test that checks
them (end-to-end and deployment tests alike)."""

# The self-test report of the built-in tool with its defaults: nine CR LF
# lines of UTF-8 without a byte-order mark.
SELF_TEST_REPORT = (
    "TOOL|21|Varnel|儿科\r\n"
    "LEVEL|1\r\n"
    "OUT|累积损失|750|ml\r\n"
    "OUT|前 8 小时|375|ml\r\n"
    "OUT|前 8 小时速度|46.9|ml/h\r\n"
    "OUT|每日维持量|1250|ml\r\n"
    "VERDICT|轻度脱水，可口服补液盐观察\r\n"
    "DETAIL|累积损失：750 ml 前 8 小时：375 ml 前 8 小时速度：46.9 ml/h 每日维持量：1250 ml \r\n"
    "ERRORS|0\r\n"
).encode("utf-8")

# A record file as the Save command leaves it after one save of the
# defaults: the result field is quoted, since it holds line breaks.
RECORD = ("\ufeff时间,工具,体重,脱水程度,结果\r\n"
          "2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,\"累积损失：750 ml\r\n"
          "前 8 小时：375 ml\r\n前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n\"\r\n"
          ).encode("utf-8")

# The Save command's confirmation box and its status line before the path.
SAVED = "本次结果已追加保存到本地记录（CSV，可用 Excel 打开）。"
SAVED_STATUS = "记录已保存："

# The second line of the refusal of an entry: why it was refused.
NO_NUMBER = "请输入一个数值，例如 15 或 15.5。"
NOT_KG = "数值后只能写单位 kg。"
NOT_PERCENT = "数值后只能写单位 %。"
NOTHING_AFTER = "数值后不能再有其他字符。"
SECOND_NUMBER = "小数点请用“.”，一个输入框只填一个数值。"
TOO_LONG = "输入过长（最多 127 个字符）。"
